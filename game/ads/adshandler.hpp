#pragma once
// The ad object's dispatcher: each named message becomes an ordered fall-back over the two ad
// networks. The ad object (tag "admob") survives every scene change once it is created.
#include "engine/core/api.hpp"
#include "game/ads/primary_ads.hpp"
#include "game/ads/u_ads.hpp"

namespace game {

class adshandler : public eng::Component {
public:
    eng::Ref<PrimaryAds> admobscript;
    eng::Ref<UAds> UAds_;  // may be absent

    void awake() override;

    // Messages.
    void CacheInterstitialNew();
    void ShowAdsMainMenu() { ShowHiddenObjectGames(); }
    void ShowHiddenObjectGames();
    void ShowVideoAdsAchievement();
    void ShowVideoAdsAchievement_rewarded();
    void ShowVideoUAds();
    void ShowAdsWithDelay();
    void ShowAdsWithDelay_V_Int();
    void Show_More_Apps() {}
    void ShowPauseAds() {}
    void ShowVideoAdsAchievement_Unawarded() {}

    // Direct queries.
    bool HasVideoAdsAchievement_rewarded() const;
    bool HasVideoAdsAchievement() const;

    // The ad object in the running game, or nullptr (before consent, or a scene opened directly).
    static adshandler* find();
    static void registerType();

private:
    bool firstRewardedLoaded() const { return admobscript && admobscript->HasRewardBasedVideo_Available(); }
    eng::Routine DelayAds_(float counter);
    eng::Routine DelayAds_Video_interstitial(float counter);
};

}  // namespace game
