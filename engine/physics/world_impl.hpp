#pragma once
// Private to the physics layer: the Bullet objects behind colliders and bodies.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;

namespace physics_detail {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Broadphase groups. Static against static or kinematic never meets; triggers meet whatever
// may move.
enum Group : int {
    kGroupDynamic = 1,
    kGroupStatic = 2,
    kGroupKinematic = 4,
    kGroupTriggerStatic = 8,
    kGroupTriggerMoving = 16,
};

struct BodyProxy;

struct ColliderProxy {
    enum class Mode { Static, Trigger, Child };
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint32_t id = 0;
    Mode mode = Mode::Static;
    std::unique_ptr<btCollisionShape> shape;
    Vec3 shapeScale{1, 1, 1};
    std::unique_ptr<btCollisionObject> object;  // Static and Trigger modes
    BodyProxy* body = nullptr;                   // Child mode
    Rigidbody* owner = nullptr;                  // the attached body when placed (any mode)
    int childIndex = -1;
    // Static and Trigger modes: the transform's change stamp. Child mode: the newest own stamp of
    // the transforms from the collider's up to (not including) its body's, so moving the body as
    // a whole leaves it alone.
    std::uint64_t stamp = 0;
};

struct BodyProxy {
    Rigidbody* body = nullptr;
    Ref<Rigidbody> ref;
    std::uint32_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderProxy*> children;  // in id order: the compound's child index
    Vec3 com{};                            // centre of mass, object-local axes, metres
    Vec3 inertia{1, 1, 1};
    std::uint64_t stamp = 0;
    Vec3 scale{1, 1, 1};  // the body transform's world scale when last synced
    bool kinematic = false;
    // Velocities just before the simulation of the current step (impact speeds).
    Vec3 preVelocity{}, preAngular{}, preCom{};
};

struct PairState {
    Ref<Collider> a, b;  // a has the lower id
    bool trigger = false;
    bool sameBody = false;  // two parts of one body: no pair at all
    std::vector<ContactPoint> contacts;  // normals as seen by a
    Vec3 relativeVelocity;               // a minus b
};

struct ListenerEntry {
    Ref<Component> owner;
    PhysicsStepListener* listener = nullptr;
};

// The transform of a collider's shape centre in world space.
btTransform colliderWorldTransform(const Collider& c);
// Absolute world scale of a collider's transform.
Vec3 colliderScale(const Collider& c);
// True when this object or an ancestor is being destroyed.
bool dying(const GameObject& o);

}  // namespace physics_detail

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& s, Engine& e);
    ~Impl();

    std::vector<btBroadphaseProxy*> rayGroupScratch;  // candidates of one grouped ray query

    PhysicsWorld& self;
    Engine* engine;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<physics_detail::ColliderProxy>> colliders;  // join order
    std::vector<std::unique_ptr<physics_detail::BodyProxy>> bodies;         // join order
    std::uint32_t nextColliderId = 1;
    std::uint32_t nextBodyId = 1;
    std::map<std::pair<std::uint32_t, std::uint32_t>, physics_detail::PairState> pairs;
    std::vector<physics_detail::ListenerEntry> listeners;
    float fixedDt = 0.02f;
    // Transform stamps come from one counter for all transforms. Writing to a transform of our
    // own reads that counter: if it moved by exactly our write since the last sync, no transform
    // anywhere changed and a query need not sync again.
    std::uint64_t syncedAt = 0;
    std::uint64_t transformClock();

    // structure
    void place(physics_detail::ColliderProxy& p);
    // The body a collider belongs to: the nearest one up its hierarchy, passing over a body that
    // is being taken out of the world.
    Rigidbody* bodyFor(const Collider& c) const;
    Rigidbody* leaving = nullptr;
    void unplace(physics_detail::ColliderProxy& p);
    void destroyCollider(Collider& c, bool dropPairs);
    void destroyBody(Rigidbody& b);
    void rebuildBody(physics_detail::BodyProxy& bp);
    void replaceSubtree(GameObject& root);
    void dropPairsOf(std::uint32_t colliderId);
    bool ensureShape(physics_detail::ColliderProxy& p);
    btTransform bodyWorldTransform(const physics_detail::BodyProxy& bp) const;
    // The Child-mode stamp of a collider under this body (see ColliderProxy::stamp).
    static std::uint64_t chainStamp(const physics_detail::BodyProxy& bp, const Collider& c);
    btTransform childLocalTransform(const physics_detail::BodyProxy& bp, const Collider& c) const;
    void applyBodySettings(physics_detail::BodyProxy& bp);
    // step
    void sync();
    void writeBack();
    void collectAndDispatch();
    physics_detail::ColliderProxy* resolve(const btCollisionObject* o, int index) const;
    Vec3 pointVelocityBefore(const Collider& c, const Vec3& point) const;
};

}  // namespace eng
