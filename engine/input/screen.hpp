#pragma once
// The screen the game draws on: its size in pixels, its orientation and which orientations the
// device may turn to by itself. The platform writes the size; the game writes the orientation
// values and the platform applies them (headless runs just keep them).
#include "engine/core/math.hpp"

namespace eng {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
const char* orientationName(ScreenOrientation o);

// The window the player asked for: its size in window points (when not fullscreen), fullscreen
// on the desktop's own resolution, and vsync.
struct DisplayMode {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    bool operator==(const DisplayMode&) const = default;
};

struct Screen {
    // Pixels; 1280 x 720 until the platform says otherwise.
    static Vec2 size();
    static void setSize(Vec2 pixels);
    static float width() { return size().x; }
    static float height() { return size().y; }

    // Setting a portrait orientation on a landscape-shaped screen (or the reverse) swaps the
    // size, as a phone turning round does. AutoRotation keeps the current shape.
    static ScreenOrientation orientation();
    static void setOrientation(ScreenOrientation o);

    // Whether AutoRotation may turn the screen to `o` (only the four concrete orientations).
    static bool autorotate(ScreenOrientation o);
    static void setAutorotate(ScreenOrientation o, bool allowed);

    // The display mode asked for. A window applies a new request at the start of its next frame;
    // a request of the mode already asked for changes nothing. A size under 320 x 240 or over
    // 16384 on a side is refused with a warning.
    static const DisplayMode& displayMode();
    static void requestDisplayMode(const DisplayMode& mode);
    // Counts the requests that changed the mode, so a window knows it has one to apply.
    static unsigned displayModeSerial();

    // Back to the start-up values (a new launch); the display mode asked for stays.
    static void reset();
};

}  // namespace eng
