/*
 * Runs the upright reset as a routine: resetUpright starts it and keeps its handle, which
 * resetting() reads, while callers that wait can use uprightRoutine directly.
 */
#include "engine/vehicle/vehicle_reset.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_damage.hpp"

namespace eng {

bool VehicleReset::resetUpright() {
    handle_ = startRoutine(uprightRoutine());
    return handle_.running();
}

Routine VehicleReset::uprightRoutine() {
    if (auto* damage = gameObject().getComponent<VehicleDamage>()) damage->repair();
    co_await NextFixedStep{};
    Transform& t = transform();
    // Read before the rotation is overwritten: angles of (20, 90, 170) become (0, 90, 0).
    float heading = t.eulerAngles().y;
    t.setRotation(Quat::euler(0, heading, 0));
    t.setPosition(t.position() + VehicleController::worldUp() * lift);
    if (auto* rb = gameObject().getComponent<Rigidbody>()) {
        // Without this the body would carry its old tumble into the new pose.
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
}

}  // namespace eng
