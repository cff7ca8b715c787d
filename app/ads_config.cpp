#include "app/ads_config.hpp"

#include "game/ads/u_ads.hpp"

namespace app {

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
    const double show = s.getNumber("ads.show_seconds");
    c.unitNetwork.fill = toAdsFill(s.getFill("ads.primary.fill"));
    c.unitNetwork.fillDelaySeconds = s.getNumber("ads.primary.fill_delay_seconds");
    c.unitNetwork.showSeconds = show;
    c.unitNetwork.seed = seed;
    c.placementNetwork.fill = toAdsFill(s.getFill("ads.secondary.fill"));
    c.placementNetwork.fillDelaySeconds = s.getNumber("ads.secondary.fill_delay_seconds");
    c.placementNetwork.showSeconds = show;
    // A different stream for the second network, so one network's draws do not mirror the other's.
    c.placementNetwork.seed = seed ^ 0x5bd1e9955bd1e995ULL;
    // The placement the game's rewarded chain falls back on besides the default one.
    c.placementNetwork.placements = {game::UAds::kRewardedPlacement};
    return c;
}

}  // namespace app
