#pragma once
// A lane: a path through the waypoints given by this object's child transforms, in child order.
// Positions along it are distances in metres from the first waypoint; a looping lane joins its
// last waypoint back to the first.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class Lane : public Component {
public:
    float speedLimit = 14;  // m/s, for cars that have no speed of their own
    bool loop = false;

    int waypointCount() const;
    Vec3 waypoint(int i) const;
    float length() const;
    // Point and direction at a distance along the lane (clamped, or wrapped when looping).
    Vec3 pointAt(float s) const;
    // The same, starting the segment search at `segment` and leaving there the segment of s: a
    // car asking near where it asked last finds it in a step or two.
    Vec3 pointAt(float s, int& segment) const;
    Vec3 directionAt(float s) const;
    // Distance along the lane of the point nearest to p; `offset` gets how far p is from it.
    float project(const Vec3& p, float* offset = nullptr) const;
    // s brought into 0..length (looping) or clamped.
    float wrap(float s) const;
    // Signed distance from a to b along the direction of travel (looping lanes take the short way
    // forwards, within half a lap).
    float ahead(float from, float to) const;
    // The same for a lane of this lap length (0: an open lane).
    static float ahead(float from, float to, float lapLength);

private:
    void refresh() const;
    float wrapCached(float s) const;  // wrap() on the waypoints as last refreshed
    mutable std::vector<Vec3> points_;
    mutable std::vector<float> cumulative_;
    // Per segment i (points_[i] to points_[i + 1]): its vector, squared length and length.
    struct Segment {
        Vec3 ab;
        float len2, len;
    };
    mutable std::vector<Segment> segments_;
    mutable float length_ = 0;
    mutable std::uint64_t stamp_ = 0;
    mutable std::uint64_t checkedAt_ = ~std::uint64_t{0};  // transform clock at the last look
    mutable int count_ = -1;
    mutable bool loopCached_ = false;
};

}  // namespace eng
