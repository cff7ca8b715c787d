/*
 * Drives each ad through Idle, Loading and Loaded and sends its events. load() settles the result
 * at once but delivers it from a scheduler timer; show() takes a loaded ad, puts it on the shared
 * screen and turns the screen's end and click callbacks into signals. The state lives in the
 * UnitAd passed in, while the backend itself keeps the config, the random generator and the load
 * history.
 */
#include "engine/ads/detail/unit_backend.hpp"

#include <utility>

#include "engine/ads/detail/screen.hpp"
#include "engine/core/log.hpp"

namespace eng::ads::detail {

void UnitAd::clearListeners() {
    loaded.clear();
    failedToLoad.clear();
    opening.clear();
    started.clear();
    rewarded.clear();
    closed.clear();
    leftApplication.clear();
}

UnitBackend::UnitBackend(UnitNetworkConfig config, std::shared_ptr<Runtime> runtime)
    : config_(std::move(config)), runtime_(std::move(runtime)), rng_(config_.seed) {}

void UnitBackend::load(const std::shared_ptr<UnitAd>& ad, const std::string& adUnitId, const AdRequest& request) {
    const char* kind = kindName(ad->kind);
    if (ad->destroyed) {
        log::debug("ads: load of a destroyed ", kind, " ignored");
        return;
    }
    if (ad->load == UnitAd::Load::Loading) {
        log::debug("ads: ", kind, " '", ad->adUnitId, "' is already loading");
        return;
    }
    if (ad->load == UnitAd::Load::Loaded && ad->adUnitId == adUnitId) {
        log::debug("ads: ", kind, " '", adUnitId, "' is already loaded");
        return;
    }
    ad->adUnitId = adUnitId;
    ad->load = UnitAd::Load::Loading;
    loads_.push_back(UnitLoad{ad->kind, adUnitId, request});
    // The entry just added may be the 65th; dropping the oldest brings the list back to 64.
    if (loads_.size() > UnitNetwork::kLoadHistory) loads_.pop_front();

    // The outcome is drawn when the load starts, so the sequence depends only on the order of
    // loads, never on frame lengths.
    bool filled = false;
    std::string message;
    // An empty id fails without drawing from rng_, so it does not shift the results of later
    // loads. The failure still arrives after the fill delay, like a missed fill.
    if (adUnitId.empty())
        message = "Invalid ad unit id";
    else if (config_.fill.decide(rng_))
        filled = true;
    else
        message = "No fill";
    log::debug("ads: loading ", kind, " '", adUnitId, "'");

    std::weak_ptr<UnitAd> weak = ad;
    ad->pending = runtime_->scheduler.after(config_.fillDelaySeconds, [weak, filled, message] {
        auto a = weak.lock();
        if (!a || a->destroyed) return;
        // The timer has fired, so its id is forgotten. This and the new load state are set before
        // the signal goes out, which lets a listener start the next load from inside the event.
        a->pending = 0;
        if (filled) {
            a->load = UnitAd::Load::Loaded;
            log::debug("ads: ", kindName(a->kind), " '", a->adUnitId, "' loaded");
            a->loaded.emit();
        } else {
            a->load = UnitAd::Load::Idle;
            log::debug("ads: ", kindName(a->kind), " '", a->adUnitId, "' failed: ", message);
            a->failedToLoad.emit(message);
        }
    });
}

bool UnitBackend::show(std::shared_ptr<UnitAd> ad) {
    const char* kind = kindName(ad->kind);
    if (ad->destroyed) {
        log::debug("ads: show of a destroyed ", kind, " ignored");
        return false;
    }
    if (ad->load != UnitAd::Load::Loaded) {
        log::debug("ads: ", kind, " '", ad->adUnitId, "' is not loaded");
        return false;
    }
    Screen& screen = runtime_->screen;
    if (screen.busy()) {
        log::debug("ads: another ad is on screen; ", kind, " not shown");
        return false;
    }
    // Set before any event fires, so a listener of opening can already load the next advert while
    // this one is on screen.
    ad->load = UnitAd::Load::Idle;  // a shown ad is used up

    std::weak_ptr<UnitAd> weak = ad;
    const Reward reward{config_.rewardType, config_.rewardAmount};
    screen.show(
        Network::Unit, ad->kind, ad->adUnitId, config_.showSeconds,
        [weak, reward](bool completed) {
            auto a = weak.lock();
            if (!a || a->destroyed) return;
            if (completed && a->kind == AdKind::RewardedVideo) {
                log::debug("ads: reward ", reward.amount, " ", reward.type);
                a->rewarded.emit(reward);
                // A rewarded listener may have destroyed the ad, in which case closed is not sent.
                if (a->destroyed) return;
            }
            a->closed.emit();
        },
        [weak] {
            auto a = weak.lock();
            if (a && !a->destroyed) a->leftApplication.emit();
        });

    // `ad` keeps the state alive if a listener drops its handle.
    ad->opening.emit();
    if (ad->kind == AdKind::RewardedVideo && !ad->destroyed) ad->started.emit();
    return true;
}

// Cancels only a pending load. The handles set the destroyed flag and clear the listeners
// themselves, and the screen callbacks check that flag.
void UnitBackend::destroy(UnitAd& ad) {
    if (ad.pending != 0) runtime_->scheduler.cancel(ad.pending);
    ad.pending = 0;
}

}  // namespace eng::ads::detail
