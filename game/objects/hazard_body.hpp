#pragma once
// Moving hazards turn or lift their object by its transform. To push the car rather than teleport
// through it, that object is a kinematic body: the physics world turns each step's motion into a
// velocity that the solver hands on through contacts.
namespace eng {
class GameObject;
class Rigidbody;
}  // namespace eng

namespace game {

// The object's own body; a kinematic one without gravity is added when it has none. A dynamic
// body the scene gave it is kept (the designer wants it to fall or be knocked about).
eng::Rigidbody* ensureKinematicBody(eng::GameObject& object);

}  // namespace game
