/*
 * Carries the panel's stored inputs to the car's vehicle root. start links the two ends, and
 * fixedUpdate does nothing unless both are present. With the tilt scheme off it leaves steering,
 * yaw and pitch untouched, so what LR_Control set is not overwritten.
 */
#include "game/vehicles/mobile_input_get.hpp"

#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/vehicles/mobile_input.hpp"

namespace game {

void MobileInputGet::start() {
    MobileInput* panel = MobileInput::find();
    if (!panel) {
        eng::log::warn("MobileInputGet: no object tagged \"Canves\" with a MobileInput; '", gameObject().name(),
                       "' takes no touch input");
        return;
    }
    // Later changes arrive from PausePanelControl, which writes useAccelerometer directly.
    useAccelerometer = panel->_Accelerometer;
    vp = gameObject().getComponent<eng::VehicleController>();
    setter = panel;
}

void MobileInputGet::fixedUpdate() {
    MobileInput* from = setter.get();
    eng::VehicleController* car = vp.get();
    if (!from || !car) return;
    eng::Vec3 acceleration = eng::Input::acceleration();
    // The difference is per physics step, not per second. It is tracked in the button scheme too,
    // so switching to tilt during play does not start with a stale jump.
    accelerationDelta = acceleration - accelerationPrev;
    accelerationPrev = acceleration;
    car->setAccelInput(from->accel);
    car->setBrakeInput(from->brake);
    car->setEbrakeInput(from->ebrake);
    car->setBoostButton(from->boost);
    if (useAccelerometer) {
        // With factors 1 and 10, x going from 0.1 to 0.2 gives 0.2 + 10 * 0.1 = 1.2, which the
        // root clamps to 1; held at 0.2, the next step gives 0.2.
        car->setSteerInput(steerFactor * (acceleration.x + deltaFactor * accelerationDelta.x));
        car->setYawInput(acceleration.x * flipFactor);
        car->setPitchInput(-(acceleration.z * flipFactor));
    }
}

void MobileInputGet::registerType() {
    eng::registerType<MobileInputGet>("MobileInputGet")
        .field("vp", &MobileInputGet::vp)
        .field("setter", &MobileInputGet::setter)
        .field("steerFactor", &MobileInputGet::steerFactor)
        .field("flipFactor", &MobileInputGet::flipFactor)
        .field("useAccelerometer", &MobileInputGet::useAccelerometer)
        .field("deltaFactor", &MobileInputGet::deltaFactor)
        .field("accelerationPrev", &MobileInputGet::accelerationPrev)
        .field("accelerationDelta", &MobileInputGet::accelerationDelta);
}

}  // namespace game
