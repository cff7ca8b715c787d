#pragma once
// Colliders: the shapes bodies are made of. A collider belongs to the nearest Rigidbody on its
// own object or an ancestor (several colliders under one body make a compound shape); without
// one it is static. A trigger collider reports overlaps and never pushes.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"

class btCollisionShape;

namespace eng {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    // Offset of the shape's centre in the collider's local space.
    Vec3 center() const { return center_; }
    void setCenter(const Vec3& c);
    // Surface material. A compound body uses the material of its first collider; a contact's
    // friction is the product of both sides' values.
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);
    // Layer 0..31 for queries (raycasts take a layer mask).
    int layer = 0;

    // The body this collider moves with: a Rigidbody on this object or the nearest ancestor.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned bounds of the shape as it stands now.
    virtual Bounds bounds() const = 0;
    Vec3 closestPointOnBounds(const Vec3& p) const { return bounds().closestPoint(p); }
    // Whether the collider currently takes part in the simulation.
    bool inWorld() const;

    // Physics layer internals.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    // Builds the collision shape for a given world scale. nullptr when the collider cannot be used
    // (logged), e.g. an empty mesh.
    virtual btCollisionShape* createShape(const Vec3& scale) const = 0;
    // Rough volume, for a compound body's centre of mass.
    virtual float volume(const Vec3& scale) const = 0;
    // A concave shape may only be static.
    virtual bool isConcave() const { return false; }
    std::uint32_t physicsId() const { return id_; }
    void setPhysicsId(std::uint32_t id) { id_ = id; }
    Ref<PhysicsWorld> world_;  // the world it joined
    void* proxy_ = nullptr;    // world-private record

protected:
    // Call after any change of shape or material.
    void changed();
    // World pose of the shape centre.
    Vec3 worldCenter() const;

private:
    // attachedRigidbody() asked every step for every contact: its last answer, kept while no body
    // anywhere was made or destroyed (Rigidbody::structureEpoch) and the objects from this one up
    // to the answer's (to the root when there was none) are still the same.
    mutable Rigidbody* bodyCache_ = nullptr;
    mutable std::uint64_t bodyCacheEpoch_ = 0;
    mutable std::vector<const GameObject*> bodyCacheChain_;
    bool isTrigger_ = false;
    Vec3 center_{};
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    std::uint32_t id_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(const Vec3& s);
    Bounds bounds() const override;
    btCollisionShape* createShape(const Vec3& scale) const override;
    float volume(const Vec3& scale) const override;

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    Bounds bounds() const override;
    btCollisionShape* createShape(const Vec3& scale) const override;
    float volume(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 x, 1 y, 2 z); height is the full length, caps included.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);
    Bounds bounds() const override;
    btCollisionShape* createShape(const Vec3& scale) const override;
    float volume(const Vec3& scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A triangle mesh from a vertex list and an index list (three indices a triangle). Static only,
// unless `convex` is set: then the hull of the vertices is used and it may move with a body.
class MeshCollider : public Collider {
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    void setVertices(std::vector<Vec3> v);
    void setIndices(std::vector<int> i);
    bool convex() const { return convex_; }
    void setConvex(bool c);
    Bounds bounds() const override;
    btCollisionShape* createShape(const Vec3& scale) const override;
    float volume(const Vec3& scale) const override;
    bool isConcave() const override { return !convex_; }

private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
    bool convex_ = false;
};

}  // namespace eng
