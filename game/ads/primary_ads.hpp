#pragma once
// Wrapper around the first ad network: interstitials and the shared rewarded video, by ad-unit
// id. Its SDK events only write log lines.
#include <memory>
#include <vector>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/interstitial_ad.hpp"
#include "engine/ads/rewarded_video.hpp"
#include "engine/core/api.hpp"

namespace game {

class PrimaryAds : public eng::Component {
public:
    void start() override;
    void onDestroy() override;

    void RequestInterstitial();
    void RequestRewardBasedVideo();
    void CacheAdmobAds();
    bool ShowInterstitial();
    bool HasRewardBasedVideo_Available() const;
    void ShowRewardBasedVideo();
    static eng::ads::AdRequest createAdRequest();

    // The current handle; replaced on every interstitial request.
    eng::ads::InterstitialAd* interstitial() const { return interstitial_.get(); }
    static void registerType();

private:
    void takeRewardedVideo();
    std::unique_ptr<eng::ads::InterstitialAd> interstitial_;
    std::vector<eng::ads::Subscription> interstitialEvents_;
    eng::ads::RewardedVideo* rewardBasedVideo_ = nullptr;
    std::vector<eng::ads::Subscription> videoEvents_;
};

}  // namespace game
