#pragma once
// Plain types of the physics layer: force modes, layers, bounds, ray hits, contacts, collisions.
#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// How a force given to a Rigidbody is applied.
enum class ForceMode {
    Force,           // newtons, spread over the next physics step (mass matters)
    Acceleration,    // m/s^2 over the next physics step (mass does not matter)
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once (mass does not matter)
};

// Collider layers are 0..31; queries take a mask of layers.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
inline constexpr LayerMask layerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

// Axis-aligned box in world space.
struct Bounds {
    Vec3 center;
    Vec3 extents;  // half sizes
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    bool contains(const Vec3& p) const;
    Vec3 closestPoint(const Vec3& p) const;  // p itself when inside
    bool intersects(const Bounds& o) const;
    static Bounds fromMinMax(const Vec3& lo, const Vec3& hi);
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, if any
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    GameObject* gameObject() const;
    Transform* transform() const;
};

// What a ray query considers.
struct RaycastQuery {
    Vec3 origin;
    Vec3 direction;  // need not be unit length
    float maxDistance = 1e30f;
    LayerMask layerMask = kAllLayers;
    bool hitTriggers = false;
    const Rigidbody* ignoreBody = nullptr;  // skip every collider of this body (a car's own wheels' rays)
    // Between steps a query first brings in transforms moved since the last sync. False: the world
    // as the last step or query left it, for many queries that tolerate a step-old pose while
    // scripts keep moving objects between them (each would otherwise sync the whole world).
    bool syncFirst = true;
};

struct ContactPoint {
    Vec3 point;
    Vec3 normal;       // points from the other collider towards this one
    float separation = 0;  // negative while penetrating
};

// What a collision event receiver learns about the other side. Pointers are valid during the
// call only; keep a Ref<> to anything that must outlive it.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other collider's body (nullptr for a static collider)
    Transform* transform = nullptr;    // the other collider's transform
    Collider* thisCollider = nullptr;  // the receiver's collider in this contact
    std::vector<ContactPoint> contacts;
    // This side's velocity minus the other side's, at the contact, taken before the step in
    // which they met (so an impact is measured before the solver stops it).
    Vec3 relativeVelocity;

    Transform* rootTransform() const;
    GameObject* rootObject() const;
    // Speed of approach along the contact normal (|relativeVelocity| without contact points).
    float impactSpeed() const;
};

}  // namespace eng
