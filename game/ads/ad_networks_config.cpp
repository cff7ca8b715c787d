#include "game/ads/ad_networks_config.hpp"

#include "game/ads/u_ads.hpp"
#include "game/flow/build_config.hpp"

namespace game {

namespace {
eng::ads::Fill toAdsFill(const eng::Fill& f) {
    switch (f.mode) {
        case eng::Fill::Mode::Always: return eng::ads::Fill::always();
        case eng::Fill::Mode::Never: return eng::ads::Fill::never();
        case eng::Fill::Mode::Probability: return eng::ads::Fill::chance(f.p);
    }
    return eng::ads::Fill::never();
}
}  // namespace

eng::ads::AdNetworksConfig adNetworksConfig(const eng::BuildSettings& s, std::uint64_t seed) {
    eng::ads::AdNetworksConfig c;
    const double show = s.getNumber(buildkeys::ShowSeconds);
    c.unitNetwork.fill = toAdsFill(s.getFill(buildkeys::PrimaryFill));
    c.unitNetwork.fillDelaySeconds = s.getNumber(buildkeys::PrimaryFillDelaySeconds);
    c.unitNetwork.showSeconds = show;
    c.unitNetwork.seed = seed;
    c.placementNetwork.fill = toAdsFill(s.getFill(buildkeys::SecondaryFill));
    c.placementNetwork.fillDelaySeconds = s.getNumber(buildkeys::SecondaryFillDelaySeconds);
    c.placementNetwork.showSeconds = show;
    // A different stream for the second network, so one network's draws do not mirror the other's.
    c.placementNetwork.seed = seed ^ 0x5bd1e9955bd1e995ULL;
    // The placement the game's rewarded chain falls back on besides the default one.
    c.placementNetwork.placements = {UAds::kRewardedPlacement};
    return c;
}

}  // namespace game
