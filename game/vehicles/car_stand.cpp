/*
 * Each physics step turns every active child that has a rigid body and is not moving vertically.
 */
#include "game/vehicles/car_stand.hpp"

#include <cmath>

#include "engine/core/registry.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

void CarStand::fixedUpdate() {
    // The angle is scaled by the step length: 25 degrees per second at a 0.02 second step gives
    // half a degree.
    const eng::Quat turn = eng::Quat::angleAxis(degreesPerSecond * eng::Time::fixedDeltaTime(), eng::Vec3::up());
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        auto* body = child->getComponent<eng::Rigidbody>();
        if (!body) continue;
        // Still dropping: turning it now would fight the landing.
        if (std::abs(body->velocity().y) > 0.05f) continue;
        body->moveRotation(turn * child->transform().rotation());
    }
}

void CarStand::registerType() {
    eng::registerType<CarStand>("CarStand").field("degreesPerSecond", &CarStand::degreesPerSecond);
}

}  // namespace game
