#include "app/engine_bridge.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/renderer.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/ui/ui.hpp"

namespace app {

namespace {

// The collider an event names on an object: a trigger, or (for the other side) a solid one when
// there is one, else any.
eng::Collider* colliderOf(eng::GameObject& obj, bool trigger) {
    eng::Collider* any = nullptr;
    for (eng::Collider* c : obj.getComponents<eng::Collider>()) {
        if (c->isTrigger() == trigger) return c;
        if (!any) any = c;
    }
    return trigger ? nullptr : any;
}

}  // namespace

void ensureEngineSystems(eng::Engine& engine) {
    // A fresh start: no key, touch or pointer of the previous run carries over.
    eng::Input::reset();
    eng::ui::resetPointers();
    eng::InputSystem::ensure(engine);
    eng::PhysicsWorld::ensure(engine);
    eng::ui::UiSystem::ensure(engine);
}

std::string deliverTrigger(eng::GameObject& body, eng::GameObject& trigger, bool enter) {
    eng::Collider* b = colliderOf(body, false);
    if (!b) return "'" + body.path() + "' has no collider";
    eng::Collider* t = colliderOf(trigger, true);
    if (!t) return "'" + trigger.path() + "' has no trigger collider";
    if (enter) eng::PhysicsWorld::current().reportTriggerEnter(*b, *t);
    else eng::PhysicsWorld::current().reportTriggerExit(*b, *t);
    return {};
}

std::string deliverCollision(eng::GameObject& a, eng::GameObject& b) {
    eng::Collider* ca = colliderOf(a, false);
    if (!ca) return "'" + a.path() + "' has no collider";
    eng::Collider* cb = colliderOf(b, false);
    if (!cb) return "'" + b.path() + "' has no collider";
    auto velocity = [](eng::Collider* c) {
        eng::Rigidbody* r = c->attachedRigidbody();
        return r ? r->velocity() : eng::Vec3{};
    };
    eng::Vec3 point = (a.transform().position() + b.transform().position()) * 0.5f;
    eng::PhysicsWorld::current().reportCollision(*ca, *cb, point, velocity(ca) - velocity(cb));
    return {};
}

std::string placeBody(eng::GameObject&) {
    // A body whose transform a script moved is teleported when the world syncs; do it now so
    // queries and the next step see it there.
    eng::PhysicsWorld::current().syncTransforms();
    return {};
}

std::string setVelocity(eng::GameObject& obj, const eng::Vec3& v) {
    eng::Rigidbody* r = obj.getComponent<eng::Rigidbody>();
    if (!r) return "'" + obj.path() + "' has no Rigidbody";
    r->setVelocity(v);
    return {};
}

std::string pressKey(const std::string& name) {
    eng::Input::pressKey(name);
    return {};
}

std::string holdKey(const std::string& name, bool down) {
    eng::Input::setKeyHeld(name, down);
    return {};
}

std::string setAcceleration(const eng::Vec3& a) {
    eng::Input::setAcceleration(a);
    return {};
}

std::string uiText(eng::GameObject& obj, std::string& out) {
    auto* t = obj.getComponent<eng::ui::Text>();
    if (!t) return "'" + obj.path() + "' has no Text component";
    out = t->text();
    return {};
}

std::string audioVolume(float& out) {
    out = eng::AudioListener::volume();
    return {};
}

}  // namespace app
