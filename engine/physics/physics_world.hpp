#pragma once
// The physics world of one Engine (Bullet underneath). It takes part in every fixed step:
//   1. sync: bodies whose transform was moved by a script are teleported, static colliders and
//      triggers follow their transforms, objects being destroyed leave the world;
//   2. step listeners run (vehicles compute their wheel forces here);
//   3. the simulation advances one fixed step (gravity -9.81 y);
//   4. moved bodies write their pose back into their transforms; listeners' post-step runs;
//   5. contacts are collected, de-duplicated by collider pair and compared with the previous
//      step, then the events are delivered: exits first, then entries, each in pair order.
//
// Event rule: an event about the pair (A, B) goes to every enabled component of A's object, and,
// when A belongs to a body on an ancestor object (a compound shape), also to every enabled
// component of that body's object; the same for B. Trigger pairs (either side a trigger) give
// onTriggerEnter / onTriggerExit once each per overlap; other pairs give onCollisionEnter /
// onCollisionExit. An object that is inactive, destroyed or being destroyed gets no events, and a
// collider that leaves the world (disabled, deactivated, destroyed) drops its pairs without an
// exit: switching it off and on again while overlapping gives a new entry.
//
// Deterministic: fixed steps, no clock, colliders and bodies kept and visited in the order they
// joined, events sorted by collider id.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"

namespace eng {

class Collider;
class Rigidbody;
class Component;

// Something that works on bodies inside the physics step (vehicles).
class PhysicsStepListener {
public:
    virtual ~PhysicsStepListener() = default;
    virtual void prePhysicsStep(float /*dt*/) {}   // after the sync, before the simulation
    virtual void postPhysicsStep(float /*dt*/) {}  // after the poses are written, before events
};

class PhysicsWorld : public EngineSystem, public Object {
public:
    // The world of this engine, made and attached (addSystem) on first use. It lives until the
    // engine is destroyed.
    static PhysicsWorld& ensure(Engine& engine);
    // The world of the current engine.
    static PhysicsWorld& current();
    // The world of this engine, or nullptr when it has none yet.
    static PhysicsWorld* find(Engine& engine);
    ~PhysicsWorld() override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(const Vec3& g);
    void physicsStep(float dt) override;
    std::int64_t stepCount() const { return steps_; }
    bool stepping() const { return stepping_; }

    // Nearest hit along a ray. Triggers are skipped unless the query asks for them.
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                 LayerMask layerMask = kAllLayers);
    bool raycast(const RaycastQuery& query, RaycastHit& hit);
    // Rays that start close together (a car's wheels), answered as raycast() would answer each of
    // them, with one broad-phase query for the group. found[i] tells whether hits[i] is set.
    void raycastGroup(const RaycastQuery* queries, RaycastHit* hits, bool* found, int count);

    // Delivery as the simulation does it, for tools and the scenario runner: the same receivers
    // and the same checks (dead, inactive and dying objects get nothing). They do not change the
    // world's own overlap bookkeeping.
    void reportTriggerEnter(Collider& body, Collider& trigger);
    void reportTriggerExit(Collider& body, Collider& trigger);
    // A collision entry for both sides: `relativeVelocity` is a's velocity minus b's (b receives
    // the negation); the contact normal is taken from the approach direction.
    void reportCollision(Collider& a, Collider& b, const Vec3& point, const Vec3& relativeVelocity);

    // Brings the world up to date with moved transforms (each step and each query does this).
    void syncTransforms();

    // Listeners are called in the order they were added.
    void addStepListener(Component* owner, PhysicsStepListener* listener);
    void removeStepListener(PhysicsStepListener* listener);

    // Called by colliders and bodies.
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);
    void addBody(Rigidbody& b);
    void removeBody(Rigidbody& b);
    void bodyChanged(Rigidbody& b);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    explicit PhysicsWorld(Engine& engine);
    friend struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    std::int64_t steps_ = 0;
    bool stepping_ = false;
};

// Static facade for scripts.
struct Physics {
    static bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                        LayerMask layerMask = kAllLayers) {
        return PhysicsWorld::current().raycast(origin, direction, maxDistance, hit, layerMask);
    }
    static bool raycast(const RaycastQuery& q, RaycastHit& hit) { return PhysicsWorld::current().raycast(q, hit); }
    static Vec3 gravity() { return PhysicsWorld::current().gravity(); }
};

// Registers Rigidbody and the colliders with their fields. Safe to call more than once.
void registerPhysicsTypes();

}  // namespace eng
