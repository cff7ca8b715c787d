#pragma once
// The player car's touch reader: every physics step it copies the control panel's pedal, handbrake
// and boost values into the car's vehicle root and, in the tilt scheme, turns the device's
// acceleration into steering, yaw and pitch. The scheme is taken once, when the car starts.
#include "engine/core/api.hpp"
#include "engine/core/math.hpp"

namespace eng {
class VehicleController;
}

namespace game {

class MobileInput;

class MobileInputGet : public eng::Component {
public:
    eng::Ref<eng::VehicleController> vp;
    eng::Ref<MobileInput> setter;  // empty: the scene has no control panel, nothing is driven
    float steerFactor = 1;
    float flipFactor = 1;
    bool useAccelerometer = true;
    float deltaFactor = 10;  // a fast tilt steers this much more strongly than a held one
    eng::Vec3 accelerationPrev;
    eng::Vec3 accelerationDelta;

    void start() override;
    void fixedUpdate() override;
    static void registerType();
};

}  // namespace game
