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
    Input::setAccelerationEmulated(!platform.hasAccelerometer());
}

}  // namespace eng
