#pragma once
// The consent pop-up of the splash scene: until accepted the game does not go on; once accepted
// (remembered in the store) it switches on the ad object and the splash countdown.
#include "engine/core/api.hpp"
#include "game/flow/splash.hpp"

namespace game {

class ConscentPopup : public eng::Component {
public:
    eng::Ref<eng::GameObject> ads;
    eng::Ref<eng::GameObject> CB;
    eng::Ref<Splash> camera_;
    eng::Ref<eng::GameObject> splashPanel;

    void onEnable() override { InitPopup(); }
    void InitPopup();
    void ConscentAccept();
    void PrivacyPolicy();
    static void registerType();
};

}  // namespace game
