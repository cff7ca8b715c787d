/*
 * Reacts to collisions in two independent ways: one component schedules the removal of its own
 * object, the other acts on the body that hit it.
 */
#include "game/objects/contact_helpers.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/level/kit.hpp"

namespace game {

void DestroyObjafterCollision::onCollisionEnter(eng::Collision& collision) {
    // The flag keeps further touches during the delay from scheduling the removal again.
    if (isTriggered || !kit::isPlayerCar(collision)) return;
    eng::destroy(&gameObject(), destroyAfter);
    isTriggered = true;
}

void DestroyObjafterCollision::registerType() {
    eng::registerType<DestroyObjafterCollision>("DestroyObjafterCollision")
        .field("destroyAfter", &DestroyObjafterCollision::destroyAfter)
        .field("isTriggered", &DestroyObjafterCollision::isTriggered);
}

void CarSurface::onCollisionEnter(eng::Collision& collision) {
    // A collider without a rigidbody has nothing to freeze.
    if (collision.rigidbody) collision.rigidbody->setKinematic(true);
}

void CarSurface::registerType() { eng::registerType<CarSurface>("CarSurface"); }

}  // namespace game
