/*
 * Loads and shows an interstitial and a rewarded video from the unit network, logging their
 * events. The interstitial is a handle owned here and replaced on each request, while the rewarded
 * video belongs to the network and is only pointed to. Loading and showing are separate steps: a
 * request starts a load, and a show call does something only if the ad is loaded by then. Each ad
 * has its own list of subscriptions, cleared before new ones are added.
 */
#include "game/ads/primary_ads.hpp"

#include "engine/ads/ad_networks.hpp"
#include "engine/ads/unit_network.hpp"
#include "engine/core/registry.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/build_config.hpp"

namespace game {

using eng::log::info;

// Both the interstitial and the rewarded video load with this request, so a change here affects
// both.
eng::ads::AdRequest PrimaryAds::createAdRequest() {
    return eng::ads::AdRequest::Builder()
        .tagForChildDirectedTreatment(false)
        .addExtra("color_bg", "f9ca88")
        .addExtra("color_text", "000000")
        .build();
}

void PrimaryAds::start() {
    takeRewardedVideo();
    // No rewarded video yet: the first one is asked for by the first cache step.
    RequestInterstitial();
}

void PrimaryAds::takeRewardedVideo() {
    // A borrowed pointer to the network's own object; it is never freed here.
    rewardBasedVideo_ = &eng::ads::AdNetworks::instance().unitNetwork().rewardBasedVideo();
    auto& v = *rewardBasedVideo_;
    // Without this, a second call would leave two sets of handlers and log each event twice.
    videoEvents_.clear();
    videoEvents_.push_back(v.onLoaded().subscribe([] { info("HandleRewardBasedVideoLoaded event received."); }));
    videoEvents_.push_back(v.onFailedToLoad().subscribe([](const std::string& m) {
        info("HandleRewardBasedVideoFailedToLoad event received with message: ", m);
    }));
    videoEvents_.push_back(v.onOpening().subscribe([] { info("HandleRewardBasedVideoOpened event received"); }));
    videoEvents_.push_back(v.onStarted().subscribe([] { info("HandleRewardBasedVideoStarted event received"); }));
    // The reward is only logged here; this handler grants nothing to the player.
    videoEvents_.push_back(v.onRewarded().subscribe([](const eng::ads::Reward& r) {
        info("HandleRewardBasedVideoRewarded event received for ", eng::formatDouble(r.amount), " ", r.type);
    }));
    videoEvents_.push_back(v.onClosed().subscribe([] { info("HandleRewardBasedVideoClosed event received"); }));
    videoEvents_.push_back(
        v.onLeftApplication().subscribe([] { info("HandleRewardBasedVideoLeftApplication event received"); }));
}

void PrimaryAds::onDestroy() {
    // Nothing from the SDK may reach a destroyed wrapper.
    videoEvents_.clear();
    interstitialEvents_.clear();
    // Only the interstitial is released, since the rewarded video is not owned here.
    interstitial_.reset();
}

void PrimaryAds::RequestInterstitial() {
    const std::string id = eng::BuildSettings::global().getString(buildkeys::PrimaryInterstitialId);
    // The old handle is released through the SDK (its destructor destroys it).
    interstitialEvents_.clear();
    // The new ad is built before the assignment frees the old one, so both exist for a moment. The
    // old handlers are already gone by then and log nothing from that release.
    interstitial_ = std::make_unique<eng::ads::InterstitialAd>(eng::ads::AdNetworks::instance().unitNetwork(), id);
    auto& ad = *interstitial_;
    interstitialEvents_.push_back(ad.onLoaded().subscribe([] { info("HandleInterstitialLoaded event received."); }));
    interstitialEvents_.push_back(ad.onFailedToLoad().subscribe([](const std::string& m) {
        info("HandleInterstitialFailedToLoad event received with message: ", m);
    }));
    interstitialEvents_.push_back(ad.onOpening().subscribe([] { info("HandleInterstitialOpened event received"); }));
    interstitialEvents_.push_back(ad.onClosed().subscribe([] { info("HandleInterstitialClosed event received"); }));
    interstitialEvents_.push_back(
        ad.onLeftApplication().subscribe([] { info("HandleInterstitialLeftApplication event received"); }));
    // Loading comes last, so that even an event raised during this call finds its handler
    // attached.
    ad.loadAd(createAdRequest());
}

void PrimaryAds::RequestRewardBasedVideo() {
    // Covers a request that arrives before start() has run.
    if (!rewardBasedVideo_) takeRewardedVideo();
    rewardBasedVideo_->loadAd(createAdRequest(), eng::BuildSettings::global().getString(buildkeys::PrimaryRewardedId));
}

void PrimaryAds::CacheAdmobAds() {
    // A loaded interstitial is kept for showing; one that is not loaded is replaced by a fresh
    // request. The rewarded video is requested on every call, and this is where its first load
    // comes from.
    if (!interstitial_ || !interstitial_->isLoaded()) RequestInterstitial();
    RequestRewardBasedVideo();
}

// The result lets adshandler move on to the other network. True means show() was called, not that
// the ad has finished.
bool PrimaryAds::ShowInterstitial() {
    if (interstitial_ && interstitial_->isLoaded()) {
        interstitial_->show();
        return true;
    }
    info("Interstitial is not ready yet.");
    return false;
}

bool PrimaryAds::HasRewardBasedVideo_Available() const { return rewardBasedVideo_ && rewardBasedVideo_->isLoaded(); }

// Readiness is tested again because this is also a registered action, which can run without the
// caller having asked first.
void PrimaryAds::ShowRewardBasedVideo() {
    if (HasRewardBasedVideo_Available())
        rewardBasedVideo_->show();
    else
        info("Reward based video ad is not ready yet.");
}

void PrimaryAds::registerType() {
    eng::registerType<PrimaryAds>("PrimaryAds")
        .action("RequestInterstitial", &PrimaryAds::RequestInterstitial)
        .action("RequestRewardBasedVideo", &PrimaryAds::RequestRewardBasedVideo)
        .action("CacheAdmobAds", &PrimaryAds::CacheAdmobAds)
        .action("ShowInterstitial", &PrimaryAds::ShowInterstitial)
        .action("ShowRewardBasedVideo", &PrimaryAds::ShowRewardBasedVideo);
}

}  // namespace game
