#pragma once
// What the platform reports each frame, as callbacks (the input module sets the ones it uses;
// an unset one is skipped). Every callback runs on the main thread inside Platform::pumpEvents,
// i.e. in the engine's beginFrame, before the frame's fixed steps and updates.
//
// Conventions:
// - Positions are drawable pixels with the origin at the bottom left, y up (as the renderer's
//   viewports and the UI draw list).
// - Key names are lower case: "a", "1", "space", "return", "escape", "left", "right", "up",
//   "down", "left shift", "right ctrl", "backspace", "tab", "f1", ... Repeats are not reported.
// - Pointer 0 is the mouse (down while its left button is held); touches are 1, 2, ... (the
//   lowest free number, kept while the finger stays down). A pointer is reported when it goes
//   down, each time it moves, and when it goes up (down = false).
// - Gamepads are numbered 0, 1, ... in the order they were connected (a number is reused after
//   its pad is removed). Axes "leftx", "lefty", "rightx", "righty" run -1..1 with +y up (pushed
//   away from the player); "lefttrigger", "righttrigger" run 0..1. Buttons use SDL's game
//   controller names: "a", "b", "x", "y", "back", "start", "guide", "leftshoulder",
//   "rightshoulder", "leftstick", "rightstick", "dpup", "dpdown", "dpleft", "dpright".
// - The accelerometer reads in g in the device frame (x right, y up the screen, z out of the
//   screen towards the user) as the force of gravity: a device lying face up reads (0, 0, -1).
#include <functional>
#include <string>

#include "engine/core/math.hpp"

namespace eng {

struct PlatformEvents {
    std::function<void()> onQuit;                       // window closed or the OS asked to quit
    std::function<void(int width, int height)> onResize;  // new drawable size in pixels
    std::function<void(bool focused)> onFocus;
    std::function<void(const std::string& key, bool down)> onKey;
    std::function<void(int id, float x, float y, bool down)> onPointer;
    std::function<void(int button, bool down)> onMouseButton;  // 0 left, 1 right, 2 middle
    std::function<void(float dx, float dy)> onScroll;          // wheel steps, +y away from the user
    std::function<void(int pad, const std::string& axis, float value)> onAxis;
    std::function<void(int pad, const std::string& button, bool down)> onButton;
    std::function<void(int pad, bool connected)> onGamepad;
    std::function<void(const Vec3& g)> onAccelerometer;
};

}  // namespace eng
