#include "engine/platform/input_bridge.hpp"

#include <memory>
#include <set>

#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"

namespace eng {

void connectInput(Platform& platform) {
    PlatformEvents& ev = platform.events();
    ev.onKey = [](const std::string& key, bool down) { Input::setKeyHeld(key, down); };
    ev.onMouseButton = [](int button, bool down) { Input::setMouseButtonHeld(button, down); };
    // Fingers that are down, so a report of a known finger is a move, not a new touch.
    auto fingers = std::make_shared<std::set<int>>();
    ev.onPointer = [fingers](int id, float x, float y, bool down) {
        if (id == 0) {
            Input::setMousePosition({x, y});
            return;
        }
        int finger = id - 1;
        if (!down) {
            if (fingers->erase(finger)) Input::touchUp(finger, {x, y});
        } else if (fingers->insert(finger).second) {
            Input::touchDown(finger, {x, y});
        } else {
            Input::touchMove(finger, {x, y});
        }
    };
    ev.onAccelerometer = [](const Vec3& g) { Input::setAcceleration(g); };
    // A gamepad: the left stick steers, the triggers are the pedals, buttons are keys "pad <name>".
    auto triggers = std::make_shared<std::pair<float, float>>(0.0f, 0.0f);
    ev.onAxis = [triggers](int, const std::string& axis, float value) {
        Input::setAxis("pad " + axis, value);
        if (axis == "leftx") Input::setAxis("Horizontal", value);
        if (axis == "lefttrigger") triggers->first = value;
        if (axis == "righttrigger") triggers->second = value;
        Input::setAxis("Vertical", triggers->second - triggers->first);
    };
    ev.onButton = [](int, const std::string& button, bool down) { Input::setKeyHeld("pad " + button, down); };
    Input::setAccelerationEmulated(!platform.hasAccelerometer());
}

}  // namespace eng
