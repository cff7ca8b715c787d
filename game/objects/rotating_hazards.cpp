/*
 * Turns each hazard through one shared update, which asks the subclass for its rate; awake sees to
 * the body before the first turn.
 */
#include "game/objects/rotating_hazards.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/objects/hazard_body.hpp"

namespace game {

void RotatingHazard::awake() { ensureKinematicBody(gameObject()); }

// Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per second
// over 0.02 seconds turns 1.8 degrees.
void RotatingHazard::update() { transform().rotate(degreesPerSecond() * eng::Time::deltaTime(), eng::Space::Self); }

void HammerRotation::registerType() {
    eng::registerType<HammerRotation>("HammerRotation").field("speed", &HammerRotation::speed);
}

void FanRotation::registerType() { eng::registerType<FanRotation>("FanRotation").field("speed", &FanRotation::speed); }

void Spinner::registerType() {
    eng::registerType<Spinner>("Spinner").field("speed", &Spinner::speed).field("rotation_", &Spinner::rotation_);
}

}  // namespace game
