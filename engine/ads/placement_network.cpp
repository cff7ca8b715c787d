/*
 * Runs a fill cycle for each placement: draw a result, wait out the delay, become ready, be shown,
 * and start over when the video ends. initialize() starts the cycle for all placements, and
 * scheduleFill() carries it on after a missed fill or a finished show. Everything sits in a shared
 * State that timers and screen callbacks reach through weak pointers, so they do nothing once the
 * network has gone.
 */
#include "engine/ads/placement_network.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/ads/detail/screen.hpp"
#include "engine/ads/random.hpp"
#include "engine/core/log.hpp"

namespace eng::ads {

struct PlacementNetwork::State {
    struct Placement {
        std::string id;
        bool ready = false;
        bool quiet = false;  // a no-fill streak is logged once
        detail::Scheduler::TimerId pending = 0;
    };

    PlacementNetworkConfig config;
    std::shared_ptr<detail::Runtime> runtime;
    SplitMix64 rng;
    bool initialized = false;
    std::string gameId;
    std::vector<Placement> placements;  // the default one first

    Signal<const std::string&> ready;
    Signal<const std::string&> started;
    Signal<const std::string&, ShowResult> finished;

    // Returns null for an unknown id. The list is filled in the constructor and not resized later,
    // so the pointer stays good as long as the State does.
    Placement* find(const std::string& id) {
        for (auto& p : placements)
            if (p.id == id) return &p;
        return nullptr;
    }

    // Draws now, answers after the fill delay.
    static void scheduleFill(const std::shared_ptr<State>& self, Placement& placement) {
        const bool filled = self->config.fill.decide(self->rng);
        std::weak_ptr<State> weak = self;
        // The callback carries the placement's id and looks it up again, so it holds no pointer
        // into the State it may outlive.
        placement.pending = self->runtime->scheduler.after(
            self->config.fillDelaySeconds, [weak, id = placement.id, filled] {
                auto state = weak.lock();
                if (!state) return;
                Placement* p = state->find(id);
                if (!p) return;
                p->pending = 0;
                if (!filled) {
                    if (!p->quiet) log::debug("ads: no fill for placement '", id, "'; retrying");
                    p->quiet = true;
                    // Sets a new timer rather than looping: the scheduler leaves timers set during
                    // advance() for the next call, so even a zero delay gives one try per update.
                    scheduleFill(state, *p);
                    return;
                }
                p->ready = true;
                p->quiet = false;
                log::debug("ads: placement '", id, "' ready");
                state->ready.emit(id);
            });
    }
};

namespace {

// Signs, spaces and the empty string all fail; leading zeros pass.
bool isDecimal(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PlacementNetwork::PlacementNetwork(PlacementNetworkConfig config, std::shared_ptr<detail::Runtime> runtime)
    : state_(std::make_shared<State>()) {
    state_->rng = SplitMix64(config.seed);
    state_->runtime = std::move(runtime);
    auto add = [&](const std::string& id) {
        // Empty and repeated ids are skipped, so a default of "a" with the list "a", "b" gives
        // just "a" and "b", each with one fill cycle.
        if (!id.empty() && !state_->find(id)) state_->placements.push_back(State::Placement{id});
    };
    add(config.defaultPlacement);
    for (const auto& id : config.placements) add(id);
    // Moved last, because the lines above still read from config.
    state_->config = std::move(config);
}

// The scheduler is shared and may outlive this network, so its waiting fills are taken out.
PlacementNetwork::~PlacementNetwork() {
    for (auto& p : state_->placements)
        if (p.pending != 0) state_->runtime->scheduler.cancel(p.pending);
}

bool PlacementNetwork::initialize(const std::string& gameId) {
    if (state_->initialized) {
        log::debug("ads: placement network already initialised");
        return gameId == state_->gameId;
    }
    if (!isDecimal(gameId)) {
        log::warn("ads: game id '", gameId, "' is not a string of digits; placement network stays off");
        return false;
    }
    state_->initialized = true;
    state_->gameId = gameId;
    log::info("ads: placement network initialised for game ", gameId);
    // Results are drawn in list order, default placement first, so a given seed gives each
    // placement the same first result every time.
    for (auto& p : state_->placements) State::scheduleFill(state_, p);
    return true;
}

bool PlacementNetwork::isInitialized() const { return state_->initialized; }
const std::string& PlacementNetwork::gameId() const { return state_->gameId; }
const std::string& PlacementNetwork::defaultPlacement() const { return state_->config.defaultPlacement; }

bool PlacementNetwork::isReady() const { return isReady(state_->config.defaultPlacement); }

bool PlacementNetwork::isReady(const std::string& placementId) const {
    const State::Placement* p = state_->find(placementId);
    return state_->initialized && p && p->ready;
}

// The id passed on is a reference into the State's config; the called overload holds the State, so
// the id lasts through the started event.
bool PlacementNetwork::show() { return show(state_->config.defaultPlacement); }

bool PlacementNetwork::show(const std::string& placementId) {
    auto state = state_;  // a listener may take the network down
    State::Placement* p = state->find(placementId);
    if (!state->initialized || !p || !p->ready) {
        log::debug("ads: placement '", placementId, "' is not ready");
        return false;
    }
    detail::Screen& screen = state->runtime->screen;
    if (screen.busy()) {
        log::debug("ads: another ad is on screen; placement '", placementId, "' not shown");
        return false;
    }
    // Cleared before started fires, so a listener already sees the placement as not ready.
    p->ready = false;
    std::weak_ptr<State> weak = state;
    screen.show(
        Network::Placement, AdKind::PlacementVideo, placementId, state->config.showSeconds,
        [weak, placementId](bool completed) {
            auto s = weak.lock();
            if (!s) return;
            // The refill is scheduled before finished goes out, because a listener may take the
            // network down. The placement is normally still not ready inside that event; it
            // becomes so from a later timer.
            if (State::Placement* shown = s->find(placementId)) State::scheduleFill(s, *shown);
            s->finished.emit(placementId, completed ? ShowResult::Completed : ShowResult::Skipped);
        },
        nullptr);
    // The advert is already on screen here, so a listener that tries to show another placement
    // gets false.
    state->started.emit(placementId);
    return true;
}

Signal<const std::string&>& PlacementNetwork::onReady() { return state_->ready; }
Signal<const std::string&>& PlacementNetwork::onStarted() { return state_->started; }
Signal<const std::string&, ShowResult>& PlacementNetwork::onFinished() { return state_->finished; }
const PlacementNetworkConfig& PlacementNetwork::config() const { return state_->config; }

}  // namespace eng::ads
