/*
 * Box arithmetic for world bounds, and shortcuts from a ray hit or collision to the objects behind
 * it, which give nullptr when there is nothing to follow.
 */
#include "engine/physics/physics_types.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"

namespace eng {

bool Bounds::contains(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

Vec3 Bounds::closestPoint(const Vec3& p) const {
    Vec3 lo = min(), hi = max();
    return {clamp(p.x, lo.x, hi.x), clamp(p.y, lo.y, hi.y), clamp(p.z, lo.z, hi.z)};
}

bool Bounds::intersects(const Bounds& o) const {
    Vec3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}

// Stored as centre and half size: 0 to 4 becomes centre 2, extent 2.
Bounds Bounds::fromMinMax(const Vec3& lo, const Vec3& hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

Transform* Collision::rootTransform() const { return transform ? transform->root() : nullptr; }
GameObject* Collision::rootObject() const { return gameObject ? gameObject->root() : nullptr; }

float Collision::impactSpeed() const {
    if (contacts.empty()) return relativeVelocity.length();
    // Leaves out sliding along the surface: (3, -4, 0) against normal (0, 1, 0) gives 4, not 5.
    // Only the first contact's normal counts.
    return std::fabs(dot(relativeVelocity, contacts.front().normal));
}

}  // namespace eng
