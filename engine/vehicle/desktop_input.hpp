#pragma once
// Keyboard and gamepad driving for desktop play. It reads keys through keyHeld (key names:
// "up"/"w" accelerate, "down"/"s" brake, "left"/"a" and "right"/"d" steer, "space" handbrake,
// "left shift"/"right shift" boost; gamepad buttons as keys: "pad a" handbrake, "pad x" boost)
// and gamepad axes through axisValue ("Horizontal" steers,
// "Vertical" positive accelerates and negative brakes). Both sources are empty by default (read
// nothing, and then it writes nothing either); the program connects them to its input module.
// Switch the component off to stop it writing into the vehicle root.
#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace eng {

class VehicleController;

class DesktopInput : public Component {
public:
    std::function<bool(const std::string& key)> keyHeld;
    std::function<float(const std::string& axis)> axisValue;
    float steerSpeed = 5;  // keyboard steering ramps at this rate per second

    // The program's own sources, used by every DesktopInput whose own are empty (scene files
    // cannot hold functions; the program sets these once).
    static void setDefaultSources(std::function<bool(const std::string&)> keys,
                                  std::function<float(const std::string&)> axes);

    void update() override;

private:
    float keySteer_ = 0;
    Ref<VehicleController> vehicle_;  // looked up once: this runs every frame
};

}  // namespace eng
