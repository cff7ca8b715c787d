/*
 * A handle that forwards loading and showing to the network's backend and owns the ad state that
 * the backend works on. It holds the backend weakly, so once the network is gone loads are ignored
 * and show() returns false. destroy() is final: it cancels a pending load, sets a flag the
 * backend's callbacks check, and drops the listeners.
 */
#include "engine/ads/interstitial_ad.hpp"

#include <utility>

#include "engine/ads/detail/unit_backend.hpp"
#include "engine/ads/unit_network.hpp"
#include "engine/core/log.hpp"

namespace eng::ads {

InterstitialAd::InterstitialAd(UnitNetwork& network, std::string adUnitId)
    : adUnitId_(std::move(adUnitId)),
      backend_(network.backend_),
      ad_(std::make_shared<detail::UnitAd>(AdKind::Interstitial)) {
    // Copied into the state right away, so the backend can name the ad in its log even before a
    // first load.
    ad_->adUnitId = adUnitId_;
}

InterstitialAd::~InterstitialAd() { destroy(); }

const std::string& InterstitialAd::adUnitId() const { return adUnitId_; }

void InterstitialAd::loadAd(const AdRequest& request) {
    auto backend = backend_.lock();
    if (!backend) {
        log::debug("ads: interstitial '", adUnitId_, "' outlived its network; load ignored");
        return;
    }
    backend->load(ad_, adUnitId_, request);
}

bool InterstitialAd::isLoaded() const {
    // The state can still say Loaded after the network has gone, so the backend is checked too.
    return !backend_.expired() && !ad_->destroyed && ad_->load == detail::UnitAd::Load::Loaded;
}

bool InterstitialAd::isLoading() const {
    return !backend_.expired() && !ad_->destroyed && ad_->load == detail::UnitAd::Load::Loading;
}

bool InterstitialAd::show() {
    auto backend = backend_.lock();
    if (!backend) return false;
    return backend->show(ad_);  // touches nothing of *this afterwards: a listener may delete it
}

void InterstitialAd::destroy() {
    // Makes a second call harmless; the destructor calls this again after an explicit destroy().
    if (ad_->destroyed) return;
    if (auto backend = backend_.lock()) backend->destroy(*ad_);
    ad_->destroyed = true;
    ad_->load = detail::UnitAd::Load::Idle;
    ad_->clearListeners();
    log::debug("ads: interstitial '", adUnitId_, "' destroyed");
}

bool InterstitialAd::isDestroyed() const { return ad_->destroyed; }

Signal<>& InterstitialAd::onLoaded() { return ad_->loaded; }
Signal<const std::string&>& InterstitialAd::onFailedToLoad() { return ad_->failedToLoad; }
Signal<>& InterstitialAd::onOpening() { return ad_->opening; }
Signal<>& InterstitialAd::onClosed() { return ad_->closed; }
Signal<>& InterstitialAd::onLeftApplication() { return ad_->leftApplication; }

}  // namespace eng::ads
