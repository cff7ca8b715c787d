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
    useAccelerometer = panel->_Accelerometer;
    vp = gameObject().getComponent<eng::VehicleController>();
    setter = panel;
}

void MobileInputGet::fixedUpdate() {
    if (!setter || !vp) return;
    eng::Vec3 acceleration = eng::Input::acceleration();
    accelerationDelta = acceleration - accelerationPrev;
    accelerationPrev = acceleration;
    vp->setAccelInput(setter->accel);
    vp->setBrakeInput(setter->brake);
    vp->setEbrakeInput(setter->ebrake);
    vp->setBoostButton(setter->boost);
    if (useAccelerometer) {
        vp->setSteerInput(steerFactor * (acceleration.x + deltaFactor * accelerationDelta.x));
        vp->setYawInput(acceleration.x * flipFactor);
        vp->setPitchInput(-(acceleration.z * flipFactor));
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
