/*
 * Runs once at start, so a car chosen later does not change the distance until another start.
 */
#include "game/vehicles/camera_position_setter.hpp"

#include "engine/core/registry.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

void CameraPositionSetter::start() {
    // Replaces whatever the scene put in the field with the rig found on this object.
    _cameraControl = gameObject().getComponent<eng::CameraRig>();
    if (!_cameraControl) {
        eng::log::error("CameraPositionSetter on '", gameObject().name(), "' finds no camera rig on its object");
        return;
    }
    // With no stored choice the car is 0, which gives 5.5.
    _cameraControl->distance = distanceFor(eng::Prefs::getInt(keys::CurrentCar, 0));
}

void CameraPositionSetter::registerType() {
    eng::registerType<CameraPositionSetter>("CameraPositionSetter")
        .field("_cameraControl", &CameraPositionSetter::_cameraControl);
}

}  // namespace game
