/*
 * Decides at the moment of each call which of two ad wrappers shows an ad, by asking each whether
 * one is ready; no readiness is remembered here. The order differs by message: interstitials and
 * the rewarded message ask admobscript first, the other video messages ask UAds_ first. The
 * delayed messages run the same chains from a coroutine after a countdown. Other code reaches the
 * object through find(), which relies on awake() having removed duplicates.
 */
#include "game/ads/adshandler.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"

namespace game {

void adshandler::awake() {
    // Exactly one ad object: the splash scene's copy, switched on again on a later visit, goes.
    for (eng::GameObject* o : eng::findGameObjectsWithTag(tags::admob)) {
        // The search can return this object itself, and a tagged object without this component is
        // no duplicate.
        if (o == &gameObject() || !o->getComponent<adshandler>()) continue;
        // The newcomer removes itself rather than the object it found, so references to the
        // earlier one stay good.
        gameObject().setActive(false);
        eng::destroy(&gameObject());
        return;
    }
    eng::dontDestroyOnLoad(&gameObject());
}

// Null both when no object has the tag and when the one found lacks this component.
adshandler* adshandler::find() {
    eng::GameObject* o = eng::findWithTag(tags::admob);
    return o ? o->getComponent<adshandler>() : nullptr;
}

void adshandler::CacheInterstitialNew() {
    if (admobscript) admobscript->CacheAdmobAds();
}

// ShowInterstitial() returns true only after calling show(), so one call never starts an ad on
// both networks.
void adshandler::ShowHiddenObjectGames() {
    if (admobscript && admobscript->ShowInterstitial()) return;
    if (UAds_ && UAds_->IsUAdAvailable()) UAds_->ShowUAd();
}

void adshandler::ShowVideoAdsAchievement() {
    eng::log::info("ShowVideoAdsAchievement");
    // Without UAds_ nothing is shown, even if admobscript has a video loaded.
    if (!UAds_) return;
    if (UAds_->IsUAdAvailable()) {
        UAds_->ShowUAd();
    } else if (firstRewardedLoaded()) {
        // firstRewardedLoaded() has already tested admobscript for null.
        admobscript->ShowRewardBasedVideo();
    } else {
        ShowHiddenObjectGames();
    }
}

// There is no interstitial fall-back: with no rewarded video ready, nothing is shown.
void adshandler::ShowVideoAdsAchievement_rewarded() {
    eng::log::info("ShowVideoAdsAchievement _Rewarded");
    if (firstRewardedLoaded()) {
        admobscript->ShowRewardBasedVideo();
    } else if (UAds_ && UAds_->IsUAdAvailable_rewarded()) {
        UAds_->ShowUAd_rewarded();
    }
}

void adshandler::ShowVideoUAds() {
    if (!UAds_) return;
    if (UAds_->IsUAdAvailable())
        UAds_->ShowUAd();
    else if (UAds_->IsUAdAvailable_rewarded())
        UAds_->ShowUAd_rewarded();
}

bool adshandler::HasVideoAdsAchievement_rewarded() const {
    // Same tests as in ShowVideoAdsAchievement_rewarded(); change both together, or the answer
    // stops matching what that call does.
    return firstRewardedLoaded() || (UAds_ && UAds_->IsUAdAvailable_rewarded());
}

bool adshandler::HasVideoAdsAchievement() const {
    if (!UAds_) return false;
    return UAds_->IsUAdAvailable() || firstRewardedLoaded();
}

void adshandler::ShowAdsWithDelay() { startRoutine(DelayAds_(1.0f)); }
void adshandler::ShowAdsWithDelay_V_Int() { startRoutine(DelayAds_Video_interstitial(1.0f)); }

// Both delayed chains count from their start value up to 2: about a second of game time.
eng::Routine adshandler::DelayAds_(float counter) {
    // A start value of 1 leaves 2 - 1 = 1 to count down; a larger one shortens the wait.
    co_await kit::endOfFrameCountdown(2.0f - counter);
    ShowHiddenObjectGames();
}

eng::Routine adshandler::DelayAds_Video_interstitial(float counter) {
    // Readiness is asked after the wait, so an ad that loads meanwhile counts. The interstitial
    // branch also covers a missing UAds_, where ShowVideoAdsAchievement() would do nothing.
    co_await kit::endOfFrameCountdown(2.0f - counter);
    if (HasVideoAdsAchievement())
        ShowVideoAdsAchievement();
    else
        ShowHiddenObjectGames();
}

void adshandler::registerType() {
    eng::registerType<adshandler>("adshandler")
        .field("admobscript", &adshandler::admobscript)
        .field("UAds_", &adshandler::UAds_)
        .action("CacheInterstitialNew", &adshandler::CacheInterstitialNew)
        .action("ShowAdsMainMenu", &adshandler::ShowAdsMainMenu)
        .action("ShowHiddenObjectGames", &adshandler::ShowHiddenObjectGames)
        .action("ShowVideoAdsAchievement", &adshandler::ShowVideoAdsAchievement)
        .action("ShowVideoAdsAchievement_rewarded", &adshandler::ShowVideoAdsAchievement_rewarded)
        .action("ShowVideoUAds", &adshandler::ShowVideoUAds)
        .action("ShowAdsWithDelay", &adshandler::ShowAdsWithDelay)
        .action("ShowAdsWithDelay_V_Int", &adshandler::ShowAdsWithDelay_V_Int)
        .action("Show_More_Apps", &adshandler::Show_More_Apps)
        .action("ShowPauseAds", &adshandler::ShowPauseAds)
        .action("ShowVideoAdsAchievement_Unawarded", &adshandler::ShowVideoAdsAchievement_Unawarded)
        .action("HasVideoAdsAchievement_rewarded", &adshandler::HasVideoAdsAchievement_rewarded)
        .action("HasVideoAdsAchievement", &adshandler::HasVideoAdsAchievement);
}

}  // namespace game
