#pragma once
// A button offering a rewarded video: interactable while a video is ready (polled twice a
// second of real time), paying its reward into a settings key at the moment the video is requested.
#include <string>

#include "engine/core/api.hpp"
#include "engine/ui/button.hpp"

namespace game {

class adshandler;

class VideoAdsButton : public eng::Component {
public:
    eng::Ref<eng::ui::Button> btn;
    std::string rewardKey;  // empty: nothing is paid
    int reward__ = 0;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void HasVideoAds();
    void ShowVideoAds();
    static void registerType();

private:
    eng::Ref<adshandler> handler_;
    eng::RoutineHandle poll_;
    eng::Routine pollRoutine();
};

}  // namespace game
