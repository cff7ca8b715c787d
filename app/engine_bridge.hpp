#pragma once
// The program's links to the engine modules beyond the core: their type registration, their
// frame systems, and what the scenario runner asks of physics, input, UI and audio. Each call
// that needs a module this build does not have returns why (and changes nothing); the others
// return an empty string.
#include <string>

#include "engine/core/engine.hpp"

namespace app {

// The systems a launched game runs each frame besides the ad networks.
void ensureEngineSystems(eng::Engine& engine);

// Trigger entry or exit between the collider of `body` and the trigger of `trigger`, delivered as
// the physics layer reports one.
std::string deliverTrigger(eng::GameObject& body, eng::GameObject& trigger, bool enter);
// A collision between the colliders of `a` and `b`, as the physics layer reports one.
std::string deliverCollision(eng::GameObject& a, eng::GameObject& b);
// After the object's world position was set: its rigid body follows.
std::string placeBody(eng::GameObject& obj);
std::string setVelocity(eng::GameObject& obj, const eng::Vec3& v);
std::string pressKey(const std::string& name);
// Holds the key down (or lets it go) from the next frame on.
std::string holdKey(const std::string& name, bool down);
std::string setAcceleration(const eng::Vec3& a);
// The text of the object's UI text.
std::string uiText(eng::GameObject& obj, std::string& out);
std::string audioVolume(float& out);

}  // namespace app
