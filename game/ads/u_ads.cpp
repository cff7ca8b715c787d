/*
 * Passes each question and request straight on to the shared placement network, keeping no state
 * of its own. start comes first, since it hands the network the game id from the build settings.
 */
#include "game/ads/u_ads.hpp"

#include "engine/ads/ad_networks.hpp"
#include "engine/ads/placement_network.hpp"
#include "engine/core/registry.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/build_config.hpp"

namespace game {

static eng::ads::PlacementNetwork& network() { return eng::ads::AdNetworks::instance().placementNetwork(); }

void UAds::start() { network().initialize(eng::BuildSettings::global().getString(buildkeys::SecondaryGameId)); }

bool UAds::IsUAdAvailable() const { return network().isReady(); }

bool UAds::IsUAdAvailable_rewarded() const { return network().isReady() || network().isReady(kRewardedPlacement); }

void UAds::ShowUAd() {
    if (network().isReady()) network().show();
}

void UAds::ShowUAd_rewarded() {
    // Same order as IsUAdAvailable_rewarded: the default placement goes first, and the rewarded
    // one plays only when the default has nothing ready. With neither ready, nothing is shown.
    if (network().isReady())
        network().show();
    else if (network().isReady(kRewardedPlacement))
        network().show(kRewardedPlacement);
}

void UAds::registerType() {
    eng::registerType<UAds>("UAds")
        .action("IsUAdAvailable", &UAds::IsUAdAvailable)
        .action("IsUAdAvailable_rewarded", &UAds::IsUAdAvailable_rewarded)
        .action("ShowUAd", &UAds::ShowUAd)
        .action("ShowUAd_rewarded", &UAds::ShowUAd_rewarded);
}

}  // namespace game
