/*
 * Steers the car at the target by the signed heading error on the ground plane, and sets the
 * pedals from the gap between the wanted and the actual speed. Each fixed step either parks, backs
 * out or chases. The chase part runs stuckFor_ up while the car pushes without moving, and that
 * starts reverseLeft_, which takes over the following steps until it runs out.
 */
#include "engine/vehicle/chase_driver.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

void ChaseDriver::fixedUpdate() {
    auto* v = gameObject().getComponent<VehicleController>();
    if (!v) return;
    float dt = Time::deltaTime();
    GameObject* t = target.get();
    if (!t || !t->activeInHierarchy()) {
        v->setAccelInput(0);
        v->setSteerInput(0);
        v->setBrakeInput(1);
        return;
    }
    Transform& me = transform();
    Vec3 up = VehicleController::worldUp();
    Vec3 to = projectOnPlane(t->transform().position() - me.position(), up);
    Vec3 fwd = projectOnPlane(me.forward(), up);
    float dist = to.length();
    float heading = dist > 1e-3f ? signedAngle(fwd, to, up) : 0.0f;
    float speed = v->localVelocity().z;

    if (reverseLeft_ > 0) {
        // Backing out of whatever stopped us, wheels turned the other way.
        reverseLeft_ -= dt;
        // Full brake is also how reverse is asked for: held at a standstill, it makes the vehicle
        // root drive backwards.
        v->setSteerInput(heading > 0 ? -1.0f : 1.0f);
        v->setAccelInput(0);
        v->setBrakeInput(1);
        if (reverseLeft_ <= 0) stuckFor_ = 0;
        return;
    }
    float steer = clamp(heading / std::max(1.0f, fullSteerAngle), -1.0f, 1.0f);
    // Slow down for sharp turns and when close enough.
    float wanted = maxSpeed * (1.0f - 0.6f * clamp01(std::fabs(heading) / 90.0f));
    if (stopDistance > 0 && dist < stopDistance) wanted = 0;
    // Full throttle from 2 m/s below wanted. Up to 2 m/s above it both pedals stay at 0, so the
    // car coasts instead of switching between them.
    float accel = clamp01((wanted - speed) * 0.5f);
    float brake = speed > wanted + 2.0f ? clamp01((speed - wanted) * 0.2f) : 0.0f;
    v->setSteerInput(steer);
    v->setAccelInput(accel);
    v->setBrakeInput(brake);
    v->setEbrakeInput(0);

    bool trying = accel > 0.3f && (stopDistance <= 0 || dist > stopDistance);
    stuckFor_ = trying && std::fabs(speed) < 1.0f ? stuckFor_ + dt : 0.0f;
    if (stuckFor_ > stuckTime) reverseLeft_ = reverseTime;
}

}  // namespace eng
