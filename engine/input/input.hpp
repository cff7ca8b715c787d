#pragma once
// Player input as scripts read it: keys by name, the mouse, touches and the accelerometer. The
// platform (or a test, or a replay) feeds events in at any time; they take effect at the start of
// the next frame, when InputSystem advances the state, so every script of one frame sees the same
// input and a "down" or "up" edge lasts exactly one frame.
//
// Positions are screen pixels with the origin at the lower-left corner and y up, the same space
// the UI hit-tests in; the platform flips its window coordinates when it feeds them in.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/math.hpp"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
const char* touchPhaseName(TouchPhase p);

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // ---- keys, by name: "a".."z", "0".."9", "space", "return", "escape", "tab", "backspace",
    // "left", "right", "up", "down", "left shift", "right shift", "left ctrl", ... Names are
    // case-insensitive and a few aliases are understood ("esc", "enter", "LeftArrow", ...).
    static bool getKey(std::string_view name);      // held this frame
    static bool getKeyDown(std::string_view name);  // went down this frame
    static bool getKeyUp(std::string_view name);    // went up this frame
    static bool anyKey();
    static bool anyKeyDown();
    // The keys (not mouse buttons) that went down this frame, by name, in name order.
    static std::vector<std::string> keysDown();
    // A tap: down in the next frame, up in the frame after unless it is held.
    static void pressKey(std::string_view name);
    // Held from the next frame until released. A key held and released between two frames still
    // shows as down for one frame, so no press is lost.
    static void setKeyHeld(std::string_view name, bool held);
    // The canonical form of a key name (lower case, aliases resolved).
    static std::string keyName(std::string_view name);

    // A key resolved once, for readers that ask every frame: every spelling of one key gives the
    // same code, and a code stays valid for the whole process (reset() keeps it).
    struct KeyCode {
        int index = -1;
        bool operator==(const KeyCode&) const = default;
    };
    static KeyCode keyCode(std::string_view name);
    static bool getKey(KeyCode key);
    static bool getKeyDown(KeyCode key);
    static bool getKeyUp(KeyCode key);
    // True when any of the keys is held this frame.
    static bool getAnyKey(std::span<const KeyCode> keys);

    // ---- mouse (buttons 0 left, 1 right, 2 middle) ----
    static Vec2 mousePosition();
    static void setMousePosition(Vec2 pixels);
    static bool getMouseButton(int button);
    static bool getMouseButtonDown(int button);
    static bool getMouseButtonUp(int button);
    static void setMouseButtonHeld(int button, bool held);

    // ---- touches: each finger is Began for one frame, then Moved or Stationary, then Ended (or
    // Canceled) for one frame, then gone. A finger that touches and lifts between two frames is
    // Began in one frame and Ended in the next.
    static int touchCount();
    static const Touch& getTouch(int index);  // index 0..touchCount()-1
    static const std::vector<Touch>& touches();
    static void touchDown(int fingerId, Vec2 pixels);
    static void touchMove(int fingerId, Vec2 pixels);
    static void touchUp(int fingerId, Vec2 pixels);
    static void touchCancel(int fingerId);

    // ---- accelerometer, in g on the device's own axes (x right, y up, z out of the screen).
    // Zero on a device without one, unless the keyboard emulation is on.
    static Vec3 acceleration();
    static void setAcceleration(Vec3 g);
    // Desktop stand-in for tilting: while on, the keys named here tilt the device by half a g
    // along x (left/right) and z (forward/back), easing there at 4 g per second; at rest it reads
    // (0, -1, 0), upright with no tilt. Turning it on replaces readings given by setAcceleration.
    static void setAccelerationEmulated(bool on);
    static bool accelerationEmulated();
    static void setEmulationKeys(std::string left, std::string right, std::string forward, std::string back);
    // Several keys per direction (any of them held tilts that way).
    static void setEmulationKeyLists(std::vector<std::string> left, std::vector<std::string> right,
                                     std::vector<std::string> forward, std::vector<std::string> back);

    // ---- gamepad and other analogue axes, by name, each -1..1 (0 when never set). The platform
    // reports "Horizontal" (left stick x) and "Vertical" (right trigger minus left trigger).
    static float getAxis(std::string_view name);
    static void setAxis(std::string_view name, float value);

    // Advances to the next frame: applies the events fed in since the previous one. Called by
    // InputSystem at the start of each frame.
    static void advanceFrame(double realDt);
    // Forgets all input and queued events (a new launch; tests).
    static void reset();
};

// Drives Input from the engine's frame: registered once per engine, it advances the input state at
// the start of every frame, before any script runs. The first use of Input registers it with the
// running engine; calling ensure() at start-up makes the first frame count too.
class InputSystem : public EngineSystem {
public:
    // Registers the shared input system with `engine` (once; later calls return the same one).
    static InputSystem& ensure(Engine& engine);
    void beginFrame(double realDt) override;
};

}  // namespace eng
