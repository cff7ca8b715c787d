#pragma once
// Keyboard and gamepad driving for desktop play. It reads keys through keyHeld. Each driving
// action has a key and a gamepad button the player may rebind (bindings below; defaults "w"
// accelerate, "s" brake, "a"/"d" steer, "space" handbrake, "left shift" boost; "pad a" handbrake,
// "pad x" boost) and keys that always work besides: the arrows drive and steer, "right shift"
// boosts.
// and gamepad axes through axisValue ("Horizontal" steers,
// "Vertical" positive accelerates and negative brakes). Both sources are empty by default (read
// nothing, and then it writes nothing either); the program connects them to its input module.
// Switch the component off to stop it writing into the vehicle root.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace eng {

class VehicleController;

enum class DriveAction { Accelerate, Brake, SteerLeft, SteerRight, Handbrake, Boost };
inline constexpr int kDriveActionCount = 6;

// A driving action's rebindable key and gamepad button (a key name such as "pad a"); either may
// be empty (nothing bound).
struct DriveBinding {
    std::string key;
    std::string pad;
    bool operator==(const DriveBinding&) const = default;
};

class DesktopInput : public Component {
public:
    std::function<bool(const std::string& key)> keyHeld;
    std::function<float(const std::string& axis)> axisValue;
    float steerSpeed = 5;  // keyboard steering ramps at this rate per second

    // The program's own sources, used by every DesktopInput whose own are empty (scene files
    // cannot hold functions; the program sets these once).
    static void setDefaultSources(std::function<bool(const std::string&)> keys,
                                  std::function<float(const std::string&)> axes);

    // The process-wide bindings every DesktopInput reads.
    static const DriveBinding& binding(DriveAction a);
    static const DriveBinding& defaultBinding(DriveAction a);
    static void setBinding(DriveAction a, DriveBinding b);
    static void resetBindings();
    static const char* actionName(DriveAction a);  // "Accelerate", "Brake", ...
    // Every key name that drives the action now: its key, its pad button and its fixed key (the
    // arrows, right shift), skipping empty ones; for other keyboard readers of the same controls.
    static const std::vector<std::string>& keysFor(DriveAction a);

    void update() override;

private:
    float keySteer_ = 0;
    Ref<VehicleController> vehicle_;  // looked up once: this runs every frame
};

}  // namespace eng
