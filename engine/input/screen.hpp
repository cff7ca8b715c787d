#pragma once
// The screen the game draws on: its size in pixels, its orientation and which orientations the
// device may turn to by itself. The platform writes the size; the game writes the orientation
// values and the platform applies them (headless runs just keep them).
#include "engine/core/math.hpp"

namespace eng {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };
const char* orientationName(ScreenOrientation o);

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

    // Back to the start-up values (a new launch).
    static void reset();
};

}  // namespace eng
