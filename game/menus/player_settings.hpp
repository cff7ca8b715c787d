#pragma once
// The player's settings kept in the store, and their application: the master, music and effects
// volumes to the mix bus, the window's resolution, fullscreen and vsync, the driving key and
// gamepad bindings, the control scheme ("GameMode") and the frame-rate counter.
//
// A stored value that cannot be used (a volume outside 0..1 or not a number, a resolution the
// window cannot take, a binding that is no key name) is logged once as it is read and replaced
// by its default; the store keeps it until the player changes that setting.
#include <string>

#include "engine/input/screen.hpp"
#include "engine/vehicle/desktop_input.hpp"

namespace game {

struct Resolution {
    int width, height;
};
// The window sizes the settings screen offers, smallest first.
inline constexpr Resolution kResolutions[] = {{1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
inline constexpr int kResolutionCount = sizeof(kResolutions) / sizeof(kResolutions[0]);

struct PlayerSettings {
    float master = 1, music = 1, effects = 1;
    eng::DisplayMode display;
    bool showFps = false;
    std::string controlScheme = "Button";  // "Button" or "Tilt"
    eng::DriveBinding bindings[eng::kDriveActionCount];

    PlayerSettings();  // the defaults
    // From the store of the running engine (defaults for what is absent or unusable).
    static PlayerSettings load();
    // Writes every value to the store (committed with the frame), except the control scheme,
    // which only the player's choice writes ("GameMode" has readers that tell absent from set).
    void store() const;
    // Puts the values into effect: volumes, display mode request, bindings, the fps counter.
    void apply() const;
    // load() then apply(): what a launch does.
    static void applyStored();
};

// The store keys of the bindings: "KeyBinding <Action>" and "PadBinding <Action>".
std::string keyBindingKey(eng::DriveAction a);
std::string padBindingKey(eng::DriveAction a);

}  // namespace game
