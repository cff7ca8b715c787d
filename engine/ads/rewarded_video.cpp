/*
 * Passes loads and shows to the unit network's backend and exposes the signals of one ad state,
 * reused for every load. The ad-unit id comes with each load and is kept in that state, not in the
 * handle.
 */
#include "engine/ads/rewarded_video.hpp"

#include <utility>

#include "engine/ads/detail/unit_backend.hpp"

namespace eng::ads {

RewardedVideo::RewardedVideo(std::weak_ptr<detail::UnitBackend> backend)
    : backend_(std::move(backend)), ad_(std::make_shared<detail::UnitAd>(AdKind::RewardedVideo)) {}

RewardedVideo::~RewardedVideo() {
    // The pending load is cancelled while the backend can still be reached; the flag then silences
    // the callbacks of a video still on screen.
    if (auto backend = backend_.lock()) backend->destroy(*ad_);
    ad_->destroyed = true;
    ad_->clearListeners();
}

void RewardedVideo::loadAd(const AdRequest& request, const std::string& adUnitId) {
    if (auto backend = backend_.lock()) backend->load(ad_, adUnitId, request);
}

bool RewardedVideo::isLoaded() const { return ad_->load == detail::UnitAd::Load::Loaded; }
bool RewardedVideo::isLoading() const { return ad_->load == detail::UnitAd::Load::Loading; }

bool RewardedVideo::show() {
    // Holding the backend here keeps it alive through the call, even if an opening listener takes
    // the network down.
    auto backend = backend_.lock();
    if (!backend) return false;
    return backend->show(ad_);
}

const std::string& RewardedVideo::adUnitId() const { return ad_->adUnitId; }

Signal<>& RewardedVideo::onLoaded() { return ad_->loaded; }
Signal<const std::string&>& RewardedVideo::onFailedToLoad() { return ad_->failedToLoad; }
Signal<>& RewardedVideo::onOpening() { return ad_->opening; }
Signal<>& RewardedVideo::onStarted() { return ad_->started; }
Signal<const Reward&>& RewardedVideo::onRewarded() { return ad_->rewarded; }
Signal<>& RewardedVideo::onClosed() { return ad_->closed; }
Signal<>& RewardedVideo::onLeftApplication() { return ad_->leftApplication; }

}  // namespace eng::ads
