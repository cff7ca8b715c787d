/*
 * Reads the ads.* build settings into one config value for two simulated networks, converting each
 * fill rule on the way.
 */
#include "game/ads/ad_setup.hpp"

#include "game/ads/u_ads.hpp"

namespace game {

// The engine and the ad library each have their own Fill type, so the mode is mapped case by case.
// Only Probability carries a number across: f.p of 0.5 becomes chance(0.5).
static eng::ads::Fill toAdFill(const eng::Fill& f) {
    switch (f.mode) {
        case eng::Fill::Mode::Always: return eng::ads::Fill::always();
        case eng::Fill::Mode::Never: return eng::ads::Fill::never();
        case eng::Fill::Mode::Probability: return eng::ads::Fill::chance(f.p);
    }
    return eng::ads::Fill::always();
}

eng::ads::AdNetworksConfig adNetworksConfig(const eng::BuildSettings& settings) {
    eng::ads::AdNetworksConfig c;
    double show = settings.getNumber("ads.show_seconds");
    c.unitNetwork.fill = toAdFill(settings.getFill("ads.primary.fill"));
    c.unitNetwork.fillDelaySeconds = settings.getNumber("ads.primary.fill_delay_seconds");
    c.unitNetwork.showSeconds = show;
    c.placementNetwork.fill = toAdFill(settings.getFill("ads.secondary.fill"));
    c.placementNetwork.fillDelaySeconds = settings.getNumber("ads.secondary.fill_delay_seconds");
    c.placementNetwork.showSeconds = show;
    c.placementNetwork.placements = {UAds::kRewardedPlacement};
    // Only this network gets a seed here; unitNetwork keeps its type's default.
    c.placementNetwork.seed = 2;
    return c;
}

}  // namespace game
