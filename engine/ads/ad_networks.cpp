/*
 * Owns the two simulated networks and the runtime they share, whose scheduler is the clock and
 * whose screen holds the advert on show. Frame time enters through update(), which advances the
 * scheduler, while close and click calls go straight to the screen. The process-wide instance
 * lives behind instance() and reset(), and a reference taken from either dangles after the next
 * reset().
 */
#include "engine/ads/ad_networks.hpp"

#include <cmath>
#include <utility>

#include "engine/ads/detail/screen.hpp"
#include "engine/ads/placement_network.hpp"
#include "engine/ads/unit_network.hpp"
#include "engine/core/log.hpp"

namespace eng::ads {
namespace {

std::unique_ptr<AdNetworks>& global() {
    static std::unique_ptr<AdNetworks> networks;
    return networks;
}

}  // namespace

// The config is repaired and logged before it is moved into the networks, because the moves leave
// its strings and lists unspecified.
AdNetworks::AdNetworks(AdNetworksConfig config) : runtime_(std::make_shared<detail::Runtime>()) {
    sanitize(config.unitNetwork);
    sanitize(config.placementNetwork);
    log::debug("ads: unit network fill ", config.unitNetwork.fill.describe(), ", delay ",
               config.unitNetwork.fillDelaySeconds, " s; placement network fill ",
               config.placementNetwork.fill.describe(), ", delay ", config.placementNetwork.fillDelaySeconds, " s");
    unit_.reset(new UnitNetwork(std::move(config.unitNetwork), runtime_));
    placement_.reset(new PlacementNetwork(std::move(config.placementNetwork), runtime_));
}

// Defined here because the unique_ptr members need the complete network types, which the header
// only forward-declares.
AdNetworks::~AdNetworks() = default;

UnitNetwork& AdNetworks::unitNetwork() { return *unit_; }
PlacementNetwork& AdNetworks::placementNetwork() { return *placement_; }

void AdNetworks::update(double realDt) {
    // NaN and infinity fail isfinite(), so neither reaches the clock; zero passes.
    if (!std::isfinite(realDt) || realDt < 0.0) {
        log::warn("ads: frame time ", realDt, " ignored");
        return;
    }
    runtime_->scheduler.advance(realDt);
}

double AdNetworks::now() const { return runtime_->scheduler.now(); }

std::optional<ShownAd> AdNetworks::currentlyShowing() const { return runtime_->screen.current(); }
bool AdNetworks::closeShown() { return runtime_->screen.close(); }
bool AdNetworks::clickShown() { return runtime_->screen.click(); }

AdNetworks& AdNetworks::instance() {
    auto& networks = global();
    if (!networks) networks = std::make_unique<AdNetworks>();
    return *networks;
}

AdNetworks& AdNetworks::reset(AdNetworksConfig config) {
    auto& networks = global();
    networks.reset();  // the old handles go quiet before the new networks exist
    networks = std::make_unique<AdNetworks>(std::move(config));
    return *networks;
}

}  // namespace eng::ads
