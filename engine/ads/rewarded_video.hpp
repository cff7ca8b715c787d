#pragma once
// The unit network's one shared rewarded video (UnitNetwork::rewardBasedVideo()). Each load
// names its ad-unit id. Shown to its end it fires rewarded, then closed; closed early
// (AdNetworks::closeShown) it fires closed only.
//
// opening and started fire inside show(); load results and the end of the show come from
// AdNetworks::update(). Listeners are the caller's: keep the Subscription with the object that
// listens, so it stops hearing events when it goes.
#include <memory>
#include <string>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/ad_types.hpp"
#include "engine/ads/signal.hpp"

namespace eng::ads {

namespace detail {
class UnitBackend;
struct UnitAd;
}  // namespace detail

class RewardedVideo {
public:
    ~RewardedVideo();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    // Ignored while a load is pending, and while loaded for the same ad-unit id; loaded for
    // another id, the loaded video is dropped and the new one loads.
    void loadAd(const AdRequest& request, const std::string& adUnitId);
    bool isLoaded() const;
    bool isLoading() const;
    // Shows it if it is loaded and no other advert is on screen; fires opening and started
    // before it returns.
    bool show();
    // The ad-unit id of the latest load.
    const std::string& adUnitId() const;

    Signal<>& onLoaded();
    Signal<const std::string&>& onFailedToLoad();
    Signal<>& onOpening();
    Signal<>& onStarted();
    Signal<const Reward&>& onRewarded();
    Signal<>& onClosed();
    Signal<>& onLeftApplication();

private:
    friend class UnitNetwork;
    explicit RewardedVideo(std::weak_ptr<detail::UnitBackend> backend);

    std::weak_ptr<detail::UnitBackend> backend_;
    std::shared_ptr<detail::UnitAd> ad_;
};

}  // namespace eng::ads
