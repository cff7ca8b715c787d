/*
 * Supplies the height test that starts a respawn and the steps that end it: settle turns and stops
 * the car, and delayedRepair runs afterwards as its own routine.
 */
#include "game/objects/respawn.hpp"

#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "game/objects/threshold_spawner.hpp"

namespace game::respawn {

double roundedHeight(const eng::Transform& t) {
    // So 12.5 gives 12 but 13.5 gives 14.
    return std::nearbyint(static_cast<double>(t.position().y));  // the default mode: halves to even
}

void settle(eng::GameObject& car, const eng::Quat& rotation) {
    car.transform().setRotation(rotation);
    if (auto* rb = car.getComponent<eng::Rigidbody>()) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
    // While this is false SpawnThresh skips its height test, so the same fall does not set off
    // another respawn at once.
    ThresholdSpawner::Threshold = false;
}

eng::Routine delayedRepair(eng::GameObject& car) {
    co_await eng::WaitSeconds{kRepairDelay};
    if (auto* damage = car.getComponent<eng::VehicleDamage>()) damage->repair();
}

}  // namespace game::respawn
