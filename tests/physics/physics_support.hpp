/*
 * Builds small physics scenes in code and records what the engine reports about them.
 * PhysicsFixture owns the engine and makes objects from a collider and, when dynamic, a Rigidbody.
 * A Probe put on an object is called by physics while the engine steps; it appends to one list
 * shared by the whole test program, and countEvents() reads that list. The fixture's constructor
 * empties it, so a second fixture built while the first is in use wipes the first one's events.
 */
#pragma once
// Tiny worlds for the physics tests: an engine, ground and bodies made in code, and a component
// that writes down every trigger and collision event it receives.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"

namespace physicstest {

struct Event {
    std::string receiver;  // label of the probe
    std::string kind;      // "trigger+", "trigger-", "collision+", "collision-"
    std::string other;     // other collider's object name
    eng::Collision collision;  // for collisions (pointers only valid during the call)
};

// Appending may move the elements, so references and pointers into the list are good only until
// the next recorded event.
inline std::vector<Event>& events() {
    static std::vector<Event> e;
    return e;
}

class Probe : public eng::Component {
public:
    std::string label;
    std::function<void(Probe&, const std::string& kind, eng::Collider* other)> onEvent;
    void record(const std::string& kind, eng::Collider& other, const eng::Collision* c = nullptr) {
        Event e{label, kind, other.gameObject().name(), c ? *c : eng::Collision{}};
        // Stored before the hook runs, so the entry is kept even when the hook destroys or
        // deactivates an object.
        events().push_back(e);
        if (onEvent) onEvent(*this, kind, &other);
    }
    void onTriggerEnter(eng::Collider& o) override { record("trigger+", o); }
    void onTriggerExit(eng::Collider& o) override { record("trigger-", o); }
    void onCollisionEnter(eng::Collision& c) override { record("collision+", *c.collider, &c); }
    void onCollisionExit(eng::Collision& c) override { record("collision-", *c.collider, &c); }
};

inline int countEvents(const std::string& receiver, const std::string& kind) {
    int n = 0;
    for (auto& e : events()) n += e.receiver == receiver && e.kind == kind;
    return n;
}

struct PhysicsFixture {
    eng::Engine engine;
    PhysicsFixture() {
        eng::registerPhysicsTypes();
        eng::registerType<Probe>("Probe");
        events().clear();
    }
    eng::PhysicsWorld& world() { return eng::PhysicsWorld::ensure(engine); }
    // A frame need not equal one physics step; a test that counts steps uses fixedStep.
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    // One fixed step exactly.
    void fixedStep() { engine.step(engine.time().fixedDeltaTime); }

    // A static box 1 thick and centred at -0.5, which puts its surface at y 0.
    eng::GameObject* ground(const std::string& name = "Plane", float size = 200) {
        auto* g = engine.createObject(name);
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<eng::BoxCollider>()->setSize({size, 1, size});
        return g;
    }
    // Without dynamic no Rigidbody is added and mass is ignored.
    eng::GameObject* box(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size, bool dynamic,
                         float mass = 1) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<eng::BoxCollider>()->setSize(size);
        if (dynamic) o->addComponent<eng::Rigidbody>()->setMass(mass);
        return o;
    }
    eng::GameObject* ball(const std::string& name, const eng::Vec3& pos, float radius = 0.5f, bool dynamic = true) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(pos);
        o->addComponent<eng::SphereCollider>()->setRadius(radius);
        if (dynamic) o->addComponent<eng::Rigidbody>();
        return o;
    }
    eng::GameObject* trigger(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size) {
        auto* o = engine.createObject(name);
        o->transform().setPosition(pos);
        auto* c = o->addComponent<eng::BoxCollider>();
        c->setSize(size);
        c->setTrigger(true);
        return o;
    }
    // The object takes ownership; the returned pointer serves to set onEvent and must not outlive
    // the object.
    Probe* probe(eng::GameObject* o, const std::string& label) {
        auto p = std::make_unique<Probe>();
        p->label = label;
        return static_cast<Probe*>(o->addComponent(std::move(p)));
    }
};

}  // namespace physicstest
