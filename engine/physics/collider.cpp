/*
 * Turns each collider's settings into a Bullet shape, a world-space bounding box and a volume.
 * Enabling a collider registers it with the current PhysicsWorld, and setters that change a value
 * report through changed(), which passes the news on only while a proxy exists. The createShape
 * and volume methods work from the scale they are given, while bounds reads the transform itself.
 * Shapes are built around their own origin without center(), and the collider keeps no pointer to
 * them, so the code that asks for one must place and delete it.
 */
#include "engine/physics/collider.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"

namespace eng {

using namespace physics_detail;

// ------------------------------------------------------------------ base

Collider::~Collider() = default;

// Finds the nearest Rigidbody on this object or its ancestors and caches the answer, including the
// answer that there is none. The cache holds while the structure epoch is the same, the body is
// not destroyed and the chain of parents matches. That chain records objects only, so a body added
// to one of them is noticed only through the epoch.
Rigidbody* Collider::attachedRigidbody() const {
    std::uint64_t epoch = Rigidbody::structureEpoch();
    if (bodyCacheEpoch_ == epoch && (!bodyCache_ || !bodyCache_->life().destroyed)) {
        // Still valid while the hierarchy up to the answer is unchanged (a reparenting could have
        // put another body in between or taken this one out of the answer's subtree).
        const GameObject* o = &gameObject();
        size_t i = 0;
        for (; o && i < bodyCacheChain_.size(); o = o->parent(), ++i)
            if (bodyCacheChain_[i] != o) break;
        // A cached "none" counts only if the walk also ran out of parents; a new ancestor above
        // the old root could carry a body. This also rejects the empty chain that exists before
        // the first search.
        if (i == bodyCacheChain_.size() && (bodyCache_ || !o)) return bodyCache_;
    }
    bodyCacheChain_.clear();
    bodyCache_ = nullptr;
    bodyCacheEpoch_ = epoch;
    // The chain ends with the object that holds the body, or with the root if none does. Changes
    // further up cannot alter the answer, so they are not recorded.
    for (const GameObject* o = &gameObject(); o && !bodyCache_; o = o->parent()) {
        bodyCacheChain_.push_back(o);
        for (auto& c : o->components())
            if (!c->life().destroyed)
                if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) {
                    bodyCache_ = rb;
                    break;
                }
    }
    return bodyCache_;
}

bool Collider::inWorld() const { return proxy_ != nullptr; }

void Collider::onEnable() {
    PhysicsWorld& w = PhysicsWorld::current();
    // Remembered so that later calls reach the world this collider was added to, even if another
    // one has become current since.
    world_.reset(&w);
    w.addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = world_.get()) w->removeCollider(*this);
}

void Collider::onDestroy() {
    // onDisable leaves world_ set, so when both run the world is asked twice to remove the same
    // collider and has to accept that.
    if (PhysicsWorld* w = world_.get()) w->removeCollider(*this);
}

void Collider::changed() {
    if (PhysicsWorld* w = world_.get())
        if (proxy_) w->colliderChanged(*this);
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    changed();
}
void Collider::setCenter(const Vec3& c) {
    if (center_ == c) return;
    center_ = c;
    changed();
}
void Collider::setFriction(float f) {
    // Clamped before the comparison, so setting -1 on a friction of 0 counts as no change.
    f = std::max(0.0f, f);
    if (friction_ == f) return;
    friction_ = f;
    changed();
}
void Collider::setBounciness(float b) {
    b = clamp(b, 0.0f, 1.0f);
    if (bounciness_ == b) return;
    bounciness_ = b;
    changed();
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(center_); }

namespace {
// Bounds of a local box (centre c, half extents e) under the transform's rotation and scale.
Bounds orientedBounds(const Transform& t, const Vec3& c, const Vec3& halfExtents) {
    Vec3 s = t.lossyScale();
    Vec3 e{std::fabs(halfExtents.x * s.x), std::fabs(halfExtents.y * s.y), std::fabs(halfExtents.z * s.z)};
    Quat r = t.rotation();
    Vec3 ax = r * Vec3::right(), ay = r * Vec3::up(), az = r * Vec3::forward();
    // Each world axis sums what the three rotated box axes contribute to it. Half extents (3, 1,
    // 2) turned 90 degrees about up give (2, 1, 3).
    Vec3 ext{std::fabs(ax.x) * e.x + std::fabs(ay.x) * e.y + std::fabs(az.x) * e.z,
             std::fabs(ax.y) * e.x + std::fabs(ay.y) * e.y + std::fabs(az.y) * e.z,
             std::fabs(ax.z) * e.x + std::fabs(ay.z) * e.y + std::fabs(az.z) * e.z};
    return {t.transformPoint(c), ext};
}
}  // namespace

// ------------------------------------------------------------------ box

void BoxCollider::setSize(const Vec3& s) {
    Vec3 v{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    if (v == size_) return;
    size_ = v;
    changed();
}

Bounds BoxCollider::bounds() const { return orientedBounds(transform(), center(), size_ * 0.5f); }

btCollisionShape* BoxCollider::createShape(const Vec3& scale) const {
    Vec3 h = eng::scale(size_ * 0.5f, scale);
    const float m = 0.04f;
    // The floor keeps a flat or zero-sized box from becoming a degenerate shape. The margin below
    // shrinks with the box: a half extent of 0.02 gives 0.01 instead of 0.04.
    auto* s = new btBoxShape(btVector3(std::max(h.x, 1e-3f), std::max(h.y, 1e-3f), std::max(h.z, 1e-3f)));
    // Keep the collision margin inside thin boxes so they keep their size.
    s->setMargin(std::min({m, h.x * 0.5f, h.y * 0.5f, h.z * 0.5f}));
    return s;
}

float BoxCollider::volume(const Vec3& scale) const {
    Vec3 s = eng::scale(size_, scale);
    return s.x * s.y * s.z;
}

// ------------------------------------------------------------------ sphere

void SphereCollider::setRadius(float r) {
    r = std::fabs(r);
    if (r == radius_) return;
    radius_ = r;
    changed();
}

Bounds SphereCollider::bounds() const {
    Vec3 s = transform().lossyScale();
    // A sphere cannot stretch into an ellipsoid, so the largest axis scale decides: radius 0.5
    // under scale (1, 3, 2) becomes 1.5. createShape and volume use the same rule.
    float r = radius_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return {worldCenter(), {r, r, r}};
}

btCollisionShape* SphereCollider::createShape(const Vec3& scale) const {
    return new btSphereShape(std::max(1e-3f, radius_ * std::max({scale.x, scale.y, scale.z})));
}

float SphereCollider::volume(const Vec3& scale) const {
    float r = radius_ * std::max({scale.x, scale.y, scale.z});
    return 4.0f / 3.0f * kPi * r * r * r;
}

// ------------------------------------------------------------------ capsule

void CapsuleCollider::setRadius(float r) {
    r = std::fabs(r);
    if (r == radius_) return;
    radius_ = r;
    changed();
}
void CapsuleCollider::setHeight(float h) {
    h = std::fabs(h);
    if (h == height_) return;
    height_ = h;
    changed();
}
void CapsuleCollider::setDirection(int axis) {
    axis = clamp(axis, 0, 2);
    if (axis == direction_) return;
    direction_ = axis;
    changed();
}

namespace {
// Splits a capsule into its scaled radius and half of its straight part; height includes both
// round ends. Radius 0.5 and height 2 along y at scale 1 give r = 0.5 and half = 0.5. At scale (2,
// 1, 1) r grows to 1 and half drops to 0, which leaves a sphere.
void capsuleDims(int dir, float radius, float height, const Vec3& scale, float& r, float& half) {
    float along = dir == 0 ? scale.x : (dir == 1 ? scale.y : scale.z);
    float across = dir == 0 ? std::max(scale.y, scale.z) : (dir == 1 ? std::max(scale.x, scale.z) : std::max(scale.x, scale.y));
    r = radius * across;
    half = std::max(0.0f, height * along * 0.5f - r);  // half of the straight part
}
}  // namespace

Bounds CapsuleCollider::bounds() const {
    Vec3 s = transform().lossyScale();
    Vec3 as{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    float r, half;
    capsuleDims(direction_, radius_, height_, as, r, half);
    Vec3 axis = direction_ == 0 ? Vec3::right() : (direction_ == 1 ? Vec3::up() : Vec3::forward());
    Vec3 a = transform().rotation() * axis * half;
    // The capsule is a segment from -a to +a thickened by r, so its box is the segment's box grown
    // by r on every side.
    Vec3 ext{std::fabs(a.x) + r, std::fabs(a.y) + r, std::fabs(a.z) + r};
    return {worldCenter(), ext};
}

btCollisionShape* CapsuleCollider::createShape(const Vec3& scale) const {
    float r, half;
    capsuleDims(direction_, radius_, height_, scale, r, half);
    r = std::max(r, 1e-3f);
    // Bullet's capsule height is the distance between the centres of the two end spheres, hence
    // twice half and not the full height. The plain btCapsuleShape lies along y.
    if (direction_ == 0) return new btCapsuleShapeX(r, half * 2.0f);
    if (direction_ == 2) return new btCapsuleShapeZ(r, half * 2.0f);
    return new btCapsuleShape(r, half * 2.0f);
}

float CapsuleCollider::volume(const Vec3& scale) const {
    float r, half;
    capsuleDims(direction_, radius_, height_, scale, r, half);
    return kPi * r * r * (half * 2.0f) + 4.0f / 3.0f * kPi * r * r * r;
}

// ------------------------------------------------------------------ mesh

namespace {
// A triangle mesh shape that owns the arrays Bullet reads from.
struct MeshArrays {
    // Bullet stores the addresses of these arrays and does not copy them, so neither may be
    // resized or reassigned after construction.
    std::vector<float> verts;
    std::vector<int> idx;
    btTriangleIndexVertexArray array;
    MeshArrays(std::vector<float> v, std::vector<int> i) : verts(std::move(v)), idx(std::move(i)) {
        btIndexedMesh m;
        m.m_numTriangles = static_cast<int>(idx.size() / 3);
        m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(idx.data());
        m.m_triangleIndexStride = 3 * sizeof(int);
        m.m_numVertices = static_cast<int>(verts.size() / 3);
        m.m_vertexBase = reinterpret_cast<const unsigned char*>(verts.data());
        m.m_vertexStride = 3 * sizeof(float);
        array.addIndexedMesh(m, PHY_INTEGER);
    }
};
// The order of the bases matters: MeshArrays is built first, so the arrays are filled when Bullet
// builds its tree from them, and it is destroyed last.
struct OwningMeshShape : private MeshArrays, public btBvhTriangleMeshShape {
    OwningMeshShape(std::vector<float> v, std::vector<int> i)
        : MeshArrays(std::move(v), std::move(i)), btBvhTriangleMeshShape(&array, true) {}
};
}  // namespace

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    // One notification after both moves, so the world never sees new vertices with old indices.
    // Separate calls to setVertices and setIndices on a registered collider do pass through such a
    // mixed state.
    changed();
}
void MeshCollider::setVertices(std::vector<Vec3> v) {
    vertices_ = std::move(v);
    changed();
}
void MeshCollider::setIndices(std::vector<int> i) {
    indices_ = std::move(i);
    changed();
}
void MeshCollider::setConvex(bool c) {
    if (c == convex_) return;
    convex_ = c;
    changed();
}

Bounds MeshCollider::bounds() const {
    if (vertices_.empty()) return {transform().position(), {}};
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Vec3& v : vertices_) {
        // Transforming each vertex gives a tighter box than rotating a local one, at a cost that
        // grows with the vertex count.
        Vec3 w = transform().transformPoint(v + center());
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
    }
    return Bounds::fromMinMax(lo, hi);
}

// Returns null when no usable shape can be built, so callers must handle that. The convex path
// ignores the indices; the other one needs them.
btCollisionShape* MeshCollider::createShape(const Vec3& scale) const {
    if (vertices_.empty() && indices_.empty()) return nullptr;  // not filled in yet: nothing to say
    if (convex_) {
        if (vertices_.size() < 4) {
            log::error("MeshCollider on '", gameObject().name(), "': a convex mesh needs at least 4 vertices, has ",
                       vertices_.size());
            return nullptr;
        }
        auto* hull = new btConvexHullShape();
        // The false puts off Bullet's bounding box update, which is then done once after the last
        // point.
        for (const Vec3& v : vertices_) hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
        hull->recalcLocalAabb();
        hull->optimizeConvexHull();
        return hull;
    }
    size_t tris = indices_.size() / 3;
    if (tris == 0 || indices_.size() % 3 != 0) {
        log::error("MeshCollider on '", gameObject().name(), "': the index list must hold whole triangles (", indices_.size(),
                   " indices)");
        return nullptr;
    }
    // Bullet follows the indices without checking them, so one bad value would make it read
    // outside the vertex array.
    for (int i : indices_)
        if (i < 0 || static_cast<size_t>(i) >= vertices_.size()) {
            log::error("MeshCollider on '", gameObject().name(), "': index ", i, " is outside the ", vertices_.size(),
                       " vertices");
            return nullptr;
        }
    std::vector<float> v;
    v.reserve(vertices_.size() * 3);
    for (const Vec3& p : vertices_) {
        v.push_back(p.x * scale.x);
        v.push_back(p.y * scale.y);
        v.push_back(p.z * scale.z);
    }
    return new OwningMeshShape(std::move(v), indices_);
}

// Uses the volume of the scaled vertices' bounding box as an estimate, which is at least as large
// as a closed mesh really is.
float MeshCollider::volume(const Vec3& scale) const {
    if (vertices_.empty()) return 0;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Vec3& p : vertices_) {
        Vec3 v = eng::scale(p, scale);
        lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
        hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
    }
    Vec3 d = hi - lo;
    // A flat mesh, say 2 x 0 x 2, would give 0; the floor keeps it positive. Only a mesh without
    // vertices returns 0.
    return std::max(1e-6f, d.x * d.y * d.z);
}

}  // namespace eng
