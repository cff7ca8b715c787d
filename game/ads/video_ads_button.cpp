/*
 * Keeps a button in step with whether a rewarded video is ready, and pays when one is requested. A
 * routine that runs from onEnable to onDisable asks the handler found in start; ShowVideoAds asks
 * once more, requests the video and adds the reward.
 */
#include "game/ads/video_ads_button.hpp"

#include "engine/core/registry.hpp"
#include "game/ads/adshandler.hpp"

namespace game {

void VideoAdsButton::start() {
    handler_ = adshandler::find();
    // Off until a poll finds a video.
    if (btn) btn->interactable = false;
}

// Polled on real time: the button often sits on a panel shown while time is stopped (win, pause).
void VideoAdsButton::onEnable() { poll_ = startRoutine(pollRoutine()); }
void VideoAdsButton::onDisable() { stopRoutine(poll_); }

eng::Routine VideoAdsButton::pollRoutine() {
    for (;;) {
        co_await eng::WaitRealSeconds{0.5f};
        HasVideoAds();
    }
}

void VideoAdsButton::HasVideoAds() {
    if (handler_ && btn) btn->interactable = handler_->HasVideoAdsAchievement_rewarded();
}

void VideoAdsButton::ShowVideoAds() {
    // The button's state can be half a second old, so readiness is asked again before anything is
    // requested or paid.
    if (!handler_ || !handler_->HasVideoAdsAchievement_rewarded()) return;
    handler_->ShowVideoAdsAchievement_rewarded();
    if (!rewardKey.empty()) eng::Prefs::setInt(rewardKey, eng::Prefs::getInt(rewardKey, 0) + reward__);
}

void VideoAdsButton::registerType() {
    eng::registerType<VideoAdsButton>("VideoAdsButton")
        .field("btn", &VideoAdsButton::btn)
        .field("rewardKey", &VideoAdsButton::rewardKey)
        .field("reward__", &VideoAdsButton::reward__)
        .action("HasVideoAds", &VideoAdsButton::HasVideoAds)
        .action("ShowVideoAds", &VideoAdsButton::ShowVideoAds);
}

}  // namespace game
