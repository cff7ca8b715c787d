// Ray queries. Bullet's broadphase finds the candidates; boxes and spheres (the usual ground,
// props and car shells) are then hit exactly in closed form, other shapes through Bullet's own
// ray tests. Wheels cast several rays per car per step, so this is the physics step's hot path.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btAabbUtil2.h>

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/physics/world_impl.hpp"

namespace eng {

using namespace physics_detail;

namespace {

struct Ray {
    btVector3 from, dir;  // dir: unit length
    float length;
};

// Entry distance of the ray into a shape placed at `tr`, if below `best`. A ray that starts
// inside a shape does not hit it (it finds surfaces it enters).
bool hitBox(const Ray& ray, const btBoxShape& box, const btTransform& tr, float best, float& t, btVector3& normal) {
    btVector3 h = box.getHalfExtentsWithMargin();
    btTransform inv = tr.inverse();
    btVector3 o = inv(ray.from);
    btVector3 d = inv.getBasis() * ray.dir;
    float tNear = -1e30f, tFar = 1e30f;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        float s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    if (axis < 0 || tNear < 0 || tNear >= best) return false;
    t = tNear;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = tr.getBasis() * n;
    return true;
}

bool hitSphere(const Ray& ray, float radius, const btTransform& tr, float best, float& t, btVector3& normal) {
    btVector3 oc = ray.from - tr.getOrigin();
    float b = oc.dot(ray.dir);
    float c = oc.length2() - radius * radius;
    if (c < 0) return false;  // starts inside
    float disc = b * b - c;
    if (disc < 0) return false;
    float tn = -b - std::sqrt(disc);
    if (tn < 0 || tn >= best) return false;
    t = tn;
    normal = (ray.from + ray.dir * tn - tr.getOrigin()).normalized();
    return true;
}

// Anything else: Bullet's single-shape ray test.
struct SingleResult : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

bool hitShape(const Ray& ray, const btCollisionObject* owner, const btCollisionShape* shape, const btTransform& tr,
              float best, float& t, btVector3& normal) {
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: return hitBox(ray, *static_cast<const btBoxShape*>(shape), tr, best, t, normal);
        case SPHERE_SHAPE_PROXYTYPE:
            return hitSphere(ray, static_cast<const btSphereShape*>(shape)->getRadius(), tr, best, t, normal);
        default: break;
    }
    SingleResult res;
    res.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    btTransform a(btMatrix3x3::getIdentity(), ray.from), b(btMatrix3x3::getIdentity(), ray.from + ray.dir * ray.length);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(owner), shape, tr, res);
    if (!res.hasHit()) return false;
    float tn = res.m_closestHitFraction * ray.length;
    if (tn >= best) return false;
    t = tn;
    normal = res.normal;
    return true;
}

struct Candidates : btBroadphaseRayCallback {
    const RaycastQuery& q;
    Ray ray;
    float best;
    ColliderProxy* hit = nullptr;
    btVector3 normal;

    Candidates(const RaycastQuery& query, const Ray& r) : q(query), ray(r), best(r.length) {
        // As Bullet's own ray callback: the inverse of the unit direction, the length as the limit.
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = r.dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / r.dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = r.length;
    }

    bool accepts(const ColliderProxy& p) const {
        if (p.mode == ColliderProxy::Mode::Trigger && !q.hitTriggers) return false;
        if (!(layerBit(p.collider->layer) & q.layerMask)) return false;
        if (q.ignoreBody && p.owner == q.ignoreBody) return false;
        return !dying(p.collider->gameObject());  // destroyed this frame: gone for queries already
    }

    void consider(ColliderProxy& p, const btCollisionObject* owner, const btTransform& tr) {
        float t;
        btVector3 n;
        if (hitShape(ray, owner, p.shape.get(), tr, best, t, n)) {
            best = t;
            hit = &p;
            normal = n;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == 2) {
            auto* bp = static_cast<BodyProxy*>(o->getUserPointer());
            if (q.ignoreBody && bp->body == q.ignoreBody) return true;
            const btTransform& bt = o->getWorldTransform();
            for (size_t i = 0; i < bp->children.size(); ++i) {
                ColliderProxy& c = *bp->children[i];
                if (!accepts(c) || !c.shape) continue;
                consider(c, o, bt * bp->compound->getChildTransform(static_cast<int>(i)));
            }
        } else if (o->getUserIndex() == 1) {
            auto* p = static_cast<ColliderProxy*>(o->getUserPointer());
            if (accepts(*p) && p->shape) consider(*p, o, o->getWorldTransform());
        }
        return true;
    }
};

}  // namespace

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           LayerMask layerMask) {
    RaycastQuery q;
    q.origin = origin;
    q.direction = direction;
    q.maxDistance = maxDistance;
    q.layerMask = layerMask;
    return raycast(q, hit);
}

namespace {

// The ray of a query, or false when the query cannot hit anything.
bool rayOf(const RaycastQuery& q, Ray& ray) {
    Vec3 dir = q.direction.normalized();
    float dist = q.maxDistance;
    if (dir.sqrLength() < 0.5f || !(dist > 0)) return false;
    if (!std::isfinite(dist) || dist > 1e6f) dist = 1e6f;
    ray = Ray{toBt(q.origin), toBt(dir), dist};
    return true;
}

bool fillHit(const RaycastQuery& q, const Ray& ray, const Candidates& cb, RaycastHit& hit) {
    if (!cb.hit) return false;
    hit.collider = cb.hit->collider;
    hit.rigidbody = cb.hit->owner;  // kept current by the world whenever bodies come and go
    hit.distance = cb.best;
    hit.point = q.origin + fromBt(ray.dir) * cb.best;
    hit.normal = fromBt(cb.normal).normalized();
    return true;
}

struct CollectProxies : btBroadphaseAabbCallback {
    std::vector<btBroadphaseProxy*>& out;
    explicit CollectProxies(std::vector<btBroadphaseProxy*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
};

}  // namespace

bool PhysicsWorld::raycast(const RaycastQuery& q, RaycastHit& hit) {
    Ray ray;
    if (!rayOf(q, ray)) return false;
    // Between steps, bring moved transforms in first (nothing to do when none was written).
    if (!stepping_ && q.syncFirst) {
        if (impl_->transformClock() != impl_->syncedAt) impl_->sync();
    }
    Candidates cb(q, ray);
    btVector3 to = ray.from + ray.dir * ray.length;
    impl_->broadphase->rayTest(ray.from, to, cb);
    return fillHit(q, ray, cb, hit);
}

void PhysicsWorld::raycastGroup(const RaycastQuery* queries, RaycastHit* hits, bool* found, int count) {
    constexpr int kMaxGroup = 16;
    if (count > kMaxGroup) {  // not what a group is for: one by one
        for (int i = 0; i < count; ++i) found[i] = raycast(queries[i], hits[i]);
        return;
    }
    if (!stepping_) {
        if (impl_->transformClock() != impl_->syncedAt) impl_->sync();
    }
    Ray rays[kMaxGroup];
    bool valid[kMaxGroup];
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    bool any = false;
    for (int i = 0; i < count; ++i) {
        found[i] = false;
        valid[i] = rayOf(queries[i], rays[i]);
        if (!valid[i]) continue;
        btVector3 to = rays[i].from + rays[i].dir * rays[i].length;
        lo.setMin(rays[i].from);
        lo.setMin(to);
        hi.setMax(rays[i].from);
        hi.setMax(to);
        any = true;
    }
    if (!any) return;
    std::vector<btBroadphaseProxy*>& candidates = impl_->rayGroupScratch;
    candidates.clear();
    CollectProxies collect(candidates);
    impl_->broadphase->aabbTest(lo, hi, collect);
    for (int i = 0; i < count; ++i) {
        if (!valid[i]) continue;
        Candidates cb(queries[i], rays[i]);
        // The broad phase's own ray test keeps the proxies whose box the ray crosses: the same here.
        for (btBroadphaseProxy* p : candidates) {
            btVector3 bounds[2] = {p->m_aabbMin, p->m_aabbMax};
            btScalar tmin = 0;
            if (btRayAabb2(rays[i].from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, rays[i].length))
                cb.process(p);
        }
        found[i] = fillHit(queries[i], rays[i], cb, hits[i]);
    }
}

}  // namespace eng
