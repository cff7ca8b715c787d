#pragma once
// Wrapper around the second ad network: videos by placement (the default one and
// "rewardedVideoZone").
#include "engine/core/api.hpp"

namespace game {

class UAds : public eng::Component {
public:
    static constexpr const char* kRewardedPlacement = "rewardedVideoZone";
    void start() override;
    bool IsUAdAvailable() const;
    bool IsUAdAvailable_rewarded() const;
    void ShowUAd();
    void ShowUAd_rewarded();
    static void registerType();
};

}  // namespace game
