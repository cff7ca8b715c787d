/*
 * Checks the car's position every frame and remembers the last pose that passed, so there is
 * something to return to. When the check fails, replace either asks the menu for a new car and
 * destroys this one, or restores the remembered pose. replaced_ blocks further checks after a
 * request and is lifted only when the same car stays in use.
 */
#include "game/vehicles/nan_controll.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

// With the flag true, (NaN, NaN, 3) does not count as broken; with it false, it does. A single NaN
// in x or y is not enough in either case.
bool NANControll::isBroken(const eng::Vec3& p, bool isTranformCorrect) {
    return std::isnan(p.x) && std::isnan(p.y) && (std::isnan(p.z) || !isTranformCorrect);
}

void NANControll::start() {
    _vehicleMenu = eng::findObjectOfType<VehicleMenu>();
    if (!_vehicleMenu) eng::log::warn("NANControll on '", gameObject().name(), "' finds no VehicleMenu to ask for a new car");
}

void NANControll::update() {
    if (replaced_) return;
    eng::Vec3 p = transform().position();
    if (isBroken(p, isTranformCorrect)) {
        replace();
        return;
    }
    // Reached only after the check has passed, so a pose judged broken does not overwrite the
    // remembered one.
    position = p;
    rotation = transform().eulerAngles();
}

void NANControll::replace() {
    replaced_ = true;  // asked once: the broken car goes, so nothing would stop a request a frame
    int stored = eng::Prefs::getInt(keys::CurrentCar, 0);
    // The stored index differs from its mapped one when it names no usable car. Clearing the flag
    // also loosens isBroken, which then no longer asks about z.
    if (stored != VehicleMenu::carIndexFor(stored)) isTranformCorrect = false;
    VehicleMenu* menu = _vehicleMenu.get();
    int buildIndex = eng::SceneManager::activeScene().buildIndex();
    if (!menu || VehicleMenu::bringsOwnCar(buildIndex)) {
        // No template to spawn from: this car is the only one, so it goes back where it last stood.
        eng::log::warn("NANControll: the car '", gameObject().name(), "' lost its position; put back at its last valid one");
        // Velocities go first: one that is itself not-a-number would spoil the restored position
        // at the next physics step.
        if (auto* rb = gameObject().getComponent<eng::Rigidbody>()) {
            rb->setVelocity({});
            rb->setAngularVelocity({});
        }
        transform().setPositionAndRotation(position, eng::Quat::euler(rotation));
        // Hands the restored pose to the physics world now, so the bodies there match the
        // transform.
        eng::PhysicsWorld::current().syncTransforms();
        replaced_ = false;  // watching again: it is a valid car once more
        return;
    }
    eng::log::warn("NANControll: the car '", gameObject().name(), "' lost its position; spawning a new one");
    menu->SpawnVehicle(VehicleMenu::carIndexFor(stored));
    // Comes last because this component belongs to the object being destroyed.
    eng::destroy(&gameObject());
}

void NANControll::registerType() {
    eng::registerType<NANControll>("NANControll")
        .field("position", &NANControll::position)
        .field("rotation", &NANControll::rotation)
        .field("isTranformCorrect", &NANControll::isTranformCorrect)
        .field("_vehicleMenu", &NANControll::_vehicleMenu);
}

}  // namespace game
