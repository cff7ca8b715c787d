#pragma once
// The level's pause panel (the object carrying this script): resume, restart, home, and the
// sound switch stored in "Sound". The control panel's Pause stops game time and shows it.
#include "engine/core/api.hpp"

namespace game {

class PausePanel : public eng::Component {
public:
    eng::Ref<eng::GameObject> soundON;   // shown while sound is on
    eng::Ref<eng::GameObject> soundOFF;  // shown while sound is off

    void awake() override;
    void start() override;
    void Resume();
    void Restart();
    void Home();
    void Sound();
    void ShowVideoAds();
    void showad();
    // The window lost focus mid-level: time stops behind the scene's pause panel (no advert: the
    // player did not ask to pause), so the player comes back to a paused level. False when there
    // is no pause panel or time already stands still (paused, or a finished level).
    static bool showForFocusLoss();
    static void registerType();
};

}  // namespace game
