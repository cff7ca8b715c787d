#pragma once
// Both simulated ad networks, their real-time clock and the one advert screen they share.
//
// Time passes only in update(realDt), which the frame loop calls once per frame with the real
// (unscaled) frame time; a paused game still loads and plays adverts. Every event fires on the
// caller's thread: load results and the natural end of an advert from update(), opening/started
// from the show() call, an early close from closeShown(). Only one advert is on screen at a
// time across both networks.
//
// Listeners must not call update() or reset() from inside an event.
#include <memory>
#include <optional>

#include "engine/ads/ad_types.hpp"
#include "engine/ads/config.hpp"

namespace eng::ads {

namespace detail {
struct Runtime;
}

class UnitNetwork;
class PlacementNetwork;

class AdNetworks {
public:
    explicit AdNetworks(AdNetworksConfig config = {});
    ~AdNetworks();
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    UnitNetwork& unitNetwork();
    PlacementNetwork& placementNetwork();

    // Negative or non-finite times are refused with a warning.
    void update(double realDt);
    // Real seconds since these networks were made.
    double now() const;

    // What the renderer draws over the game, if anything.
    std::optional<ShownAd> currentlyShowing() const;
    // The close control: ends the advert now (a rewarded video closed early pays nothing).
    bool closeShown();
    // The player tapped the advert: the unit network reports leaving the application; the
    // advert stays up. False when nothing is on screen.
    bool clickShown();

    // The process-wide networks, made with the default settings on first use.
    static AdNetworks& instance();
    // Replaces them (a new launch, or a test). Handles made for the old ones go quiet.
    static AdNetworks& reset(AdNetworksConfig config = {});

private:
    std::shared_ptr<detail::Runtime> runtime_;
    std::unique_ptr<UnitNetwork> unit_;
    std::unique_ptr<PlacementNetwork> placement_;
};

}  // namespace eng::ads
