#include "game/objects/threshold_spawner.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "game/level/kit.hpp"

namespace game {

bool ThresholdSpawner::Threshold = false;

void ThresholdSpawner::onTriggerEnter(eng::Collider& other) {
    if (!kit::isPlayerCar(other)) return;
    Threshold = true;
    // Off and straight back on: the volume forgets the car, so a car that comes back through it
    // arms it again.
    if (auto* box = gameObject().getComponent<eng::BoxCollider>()) {
        box->setEnabled(false);
        box->setEnabled(true);
    }
}

void ThresholdSpawner::registerType() {
    eng::registerType<ThresholdSpawner>("ThresholdSpawner").staticField("Threshold", &ThresholdSpawner::Threshold);
}

}  // namespace game
