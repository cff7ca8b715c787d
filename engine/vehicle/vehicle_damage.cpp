/*
 * Turns hard collisions into recorded dents and, if a mesh is given, bends its vertices. Offsets
 * are measured from a kept copy of the undamaged shape, which repair() restores.
 */
#include "engine/vehicle/vehicle_damage.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/physics_types.hpp"

namespace eng {

float VehicleDamage::totalDeformation() const {
    float t = 0;
    for (auto& d : dents_) t += d.depth;
    return t;
}

void VehicleDamage::dent(const Vec3& worldPoint, const Vec3& worldDirection, float depth) {
    depth = clamp(std::isfinite(depth) ? depth : 0.0f, 0.0f, std::max(0.0f, maxDentDepth));
    Vec3 dir = worldDirection.normalized();
    // A unit vector has squared length 1, so this catches a direction with no usable length.
    if (depth <= 0 || dir.sqrLength() < 0.5f) return;
    Transform& car = transform();  // the component sits on the car's root
    Dent d{car.inverseTransformPoint(worldPoint), car.inverseTransformDirection(dir), depth};
    dents_.push_back(d);
    if (vertices.empty()) return;
    // The copy is taken at the first dent, and again if the vertex count changes.
    if (original_.size() != vertices.size()) original_ = vertices;
    float r = std::max(1e-3f, dentRadius);
    for (size_t i = 0; i < vertices.size(); ++i) {
        float dist = distance(original_[i], d.point);
        if (dist >= r) continue;
        // Halfway to the rim the push is half: 0.2 m deep gives 0.1 m.
        Vec3 moved = vertices[i] + d.direction * (depth * (1.0f - dist / r));
        Vec3 off = moved - original_[i];
        if (off.length() > maxVertexOffset) off = off.normalized() * maxVertexOffset;
        vertices[i] = original_[i] + off;
    }
}

void VehicleDamage::repair() {
    if (!original_.empty() && original_.size() == vertices.size()) vertices = original_;
    original_.clear();
    dents_.clear();
}

void VehicleDamage::onCollisionEnter(Collision& c) {
    float speed = c.impactSpeed();
    // At 8 m/s the defaults give (8 - 3) * 0.02 = 0.1 m; the depth limit is reached at 18 m/s.
    if (speed <= impactThreshold || c.contacts.empty()) return;
    // The contact normal points from the other side into this car: the way the metal gives.
    dent(c.contacts.front().point, c.contacts.front().normal, (speed - impactThreshold) * deformPerSpeed);
}

}  // namespace eng
