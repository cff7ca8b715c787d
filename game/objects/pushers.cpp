#include "game/objects/pushers.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

void SpingBox::onTriggerEnter(eng::Collider& other) {
    // The body on the root of what came in; a root without one (a prop, a loose part) gets nothing.
    auto* rb = other.transform().root()->gameObject().getComponent<eng::Rigidbody>();
    if (rb) rb->addForce(transform().right() * kKick);
}

void SpingBox::registerType() { eng::registerType<SpingBox>("SpingBox"); }

void Ballz::start() {
    rb = gameObject().getComponent<eng::Rigidbody>();
    if (!rb) eng::log::error("Ballz on '", gameObject().name(), "' has no rigid body to push");
}

void Ballz::fixedUpdate() {
    if (rb) rb->addForce(transform().up() * thrust);
}

void Ballz::registerType() {
    eng::registerType<Ballz>("Ballz").field("thrust", &Ballz::thrust).field("rb", &Ballz::rb);
}

}  // namespace game
