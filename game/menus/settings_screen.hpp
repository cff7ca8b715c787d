#pragma once
// The settings screen: master, music and effect volumes, resolution, fullscreen, vsync, the
// control scheme, the driving key and gamepad bindings and the fps counter. It is the template
// "settings screen" (a full-screen canvas drawn over whatever is open); open it with
// SettingsScreen::open(), or from a button that carries a SettingsScreenOpener. Every change is
// stored and put into effect at once; "Back" or Escape closes it.
//
// Rebinding: pressing an action's key (or pad) button waits for the next key (or gamepad button);
// Escape while waiting leaves the binding as it was.
#include <cstdint>
#include <string>

#include "engine/core/api.hpp"
#include "engine/ui/text.hpp"
#include "game/menus/player_settings.hpp"

namespace game {

class SettingsScreen : public eng::Component {
public:
    static eng::Ref<SettingsScreen> _instance;  // the open screen, if any
    std::string closeToScene;  // closing opens this scene; empty: the screen just goes away

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // Volume steps are tenths; delta is -1 or +1 (other values are clamped to those).
    void Master(int delta);
    void Music(int delta);
    void Effects(int delta);
    void Resolution(int delta);
    void Fullscreen();
    void Vsync();
    void FpsToggle();
    void ControlScheme();
    void BindKey(int action);
    void BindPad(int action);
    void Defaults();
    void Close();

    // The action waiting for its new key or button (-1: none), and whether it is the pad's.
    int waitingAction() const { return waiting_; }
    bool waitingForPad() const { return waitingPad_; }
    const PlayerSettings& values() const { return values_; }

    // Opens the screen from its template over the active scene (the open one if there is one).
    static SettingsScreen* open();
    static void registerType();

private:
    void changed();
    void refresh();
    void label(const std::string& path, const std::string& text);
    static float step(float v, int delta);

    PlayerSettings values_;
    int waiting_ = -1;
    bool waitingPad_ = false;
    std::int64_t quietFrame_ = -1;  // the frame of the click that opened it or began a wait takes no key
};

// Put on a button's object and bind the button's onClick to OpenSettings (main menu, pause panel).
class SettingsScreenOpener : public eng::Component {
public:
    void OpenSettings();
};

// Registers SettingsScreen, SettingsScreenOpener and FpsCounter.
void registerSettingsScreenTypes();

}  // namespace game
