/*
 * Gives an object a physics body that its transform can drive, adding one only where none exists
 * yet.
 */
#include "game/objects/hazard_body.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody.hpp"

namespace game {

eng::Rigidbody* ensureKinematicBody(eng::GameObject& object) {
    if (auto* rb = object.getComponent<eng::Rigidbody>()) return rb;
    auto* rb = object.addComponent<eng::Rigidbody>();
    rb->setUseGravity(false);
    rb->setKinematic(true);
    return rb;
}

}  // namespace game
