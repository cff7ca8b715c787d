/*
 * Turns the positions of the child transforms into a cached polyline with running distances, then
 * answers questions about distance, point and direction along it. Public queries that use the
 * cache go through refresh() first, which rebuilds points, running distances, segments and length
 * together so that they agree. Lookups then wrap or clamp the distance, find its segment and
 * interpolate. The queries are const, yet may rewrite these shared mutable caches.
 */
#include "engine/traffic/lane.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"

namespace eng {

void Lane::refresh() const {
    const GameObject& o = gameObject();
    // Every traffic car asks its lane several times a step: while no transform anywhere has been
    // written since the last look, the waypoints cannot have moved and need no walk.
    std::uint64_t clock = Transform::latestChangeStamp();
    // The loop flag is compared too, because flipping it writes no transform and the clock alone
    // would miss it.
    if (clock == checkedAt_ && count_ == o.childCount() && loopCached_ == loop) return;
    checkedAt_ = clock;
    // A waypoint's stamp is the newest of its own and its ancestors': the lane's chain once, then
    // each child's own.
    std::uint64_t stamp = o.transform().changeStamp();
    for (auto& ch : o.children()) stamp = std::max(stamp, ch->transform().ownChangeStamp());
    // Something moved, but nothing on this lane: the cached path stays and only checkedAt_ has
    // advanced.
    if (stamp == stamp_ && count_ == o.childCount() && loopCached_ == loop) return;
    stamp_ = stamp;
    count_ = o.childCount();
    loopCached_ = loop;
    points_.clear();
    for (auto& ch : o.children()) points_.push_back(ch->transform().position());
    // Closing the path takes at least three waypoints, which makes four points; wrapCached() tests
    // for more than three points to match. A loop of two waypoints is clamped like an open lane.
    if (loop && points_.size() > 2) points_.push_back(points_.front());
    cumulative_.assign(points_.size(), 0.0f);
    for (size_t i = 1; i < points_.size(); ++i) cumulative_[i] = cumulative_[i - 1] + distance(points_[i - 1], points_[i]);
    segments_.clear();
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        Vec3 ab = points_[i + 1] - points_[i];
        float len2 = ab.sqrLength();
        segments_.push_back({ab, len2, std::sqrt(len2)});
    }
    length_ = cumulative_.empty() ? 0.0f : cumulative_.back();
}

int Lane::waypointCount() const { return gameObject().childCount(); }

Vec3 Lane::waypoint(int i) const {
    GameObject* c = gameObject().child(i);
    return c ? c->transform().position() : transform().position();
}

float Lane::length() const {
    refresh();
    return length_;
}

float Lane::wrap(float s) const {
    refresh();
    return wrapCached(s);
}

// Needs a refresh() beforehand. On a lap of 100, 230 becomes 30, while -30 survives fmod and then
// becomes 70. A lane without length or a non-finite s gives 0.
float Lane::wrapCached(float s) const {
    float len = length_;
    if (len <= 0 || !std::isfinite(s)) return 0;
    if (loop && points_.size() > 3) {
        if (s >= 0 && s < len) return s;
        s = std::fmod(s, len);
        return s < 0 ? s + len : s;
    }
    return clamp(s, 0.0f, len);
}

float Lane::ahead(float from, float to) const { return ahead(from, to, loop ? length() : 0.0f); }

// On a lap of 100, going from 95 to 5 is -90, more than half a lap back, so it becomes 10. The
// fmod brings larger differences within one lap, after which a single correction is enough.
float Lane::ahead(float from, float to, float len) {
    float d = to - from;
    if (len > 0) {
        if (!(std::fabs(d) < len)) d = std::fmod(d, len);
        if (d < -len * 0.5f) d += len;
        if (d > len * 0.5f) d -= len;
    }
    return d;
}

namespace {
// With cum {0, 10, 25}, s = 10 gives segment 1, and s = 25 would give 2, the end point, so it is
// capped to 1 to keep i + 1 a valid index.
size_t segmentAt(const std::vector<float>& cum, float s) {
    auto it = std::upper_bound(cum.begin(), cum.end(), s);
    size_t i = it == cum.begin() ? 0 : static_cast<size_t>(it - cum.begin()) - 1;
    return std::min(i, cum.size() >= 2 ? cum.size() - 2 : 0);
}
}  // namespace

Vec3 Lane::pointAt(float s) const {
    int segment = -1;
    return pointAt(s, segment);
}

Vec3 Lane::pointAt(float s, int& segment) const {
    refresh();
    if (points_.empty()) return transform().position();
    if (points_.size() == 1) return points_[0];
    s = wrapCached(s);
    size_t last = cumulative_.size() - 2;
    size_t i;
    // A negative or outdated hint, such as one from before waypoints were removed, falls back to
    // the full search.
    if (segment < 0 || static_cast<size_t>(segment) > last) {
        i = segmentAt(cumulative_, s);
    } else {
        // The last segment starting at or before s, as the search above finds it.
        i = static_cast<size_t>(segment);
        while (i < last && cumulative_[i + 1] <= s) ++i;
        while (i > 0 && cumulative_[i] > s) --i;
    }
    segment = static_cast<int>(i);
    float segLen = cumulative_[i + 1] - cumulative_[i];
    float t = segLen > 1e-6f ? (s - cumulative_[i]) / segLen : 0.0f;
    return lerp(points_[i], points_[i + 1], t);
}

Vec3 Lane::directionAt(float s) const {
    refresh();
    if (points_.size() < 2) return transform().forward();
    size_t i = segmentAt(cumulative_, wrapCached(s));
    Vec3 d = (points_[i + 1] - points_[i]).normalized();
    // A normalized vector has length one unless the two waypoints coincide; then the lane object's
    // own forward stands in.
    return d.sqrLength() > 0.5f ? d : transform().forward();
}

float Lane::project(const Vec3& p, float* offset) const {
    refresh();
    if (points_.empty()) {
        if (offset) *offset = distance(p, transform().position());
        return 0;
    }
    float best = 1e30f, bestS = 0;
    for (size_t i = 0; i < segments_.size(); ++i) {
        const Segment& seg = segments_[i];
        Vec3 a = points_[i];
        float t = seg.len2 > 1e-9f ? clamp01(dot(p - a, seg.ab) / seg.len2) : 0.0f;
        float d = (a + seg.ab * t - p).sqrLength();
        if (d < best) {
            best = d;
            bestS = cumulative_[i] + seg.len * t;
        }
    }
    // A single waypoint has no segments, so the loop above never ran and best still holds its
    // start value.
    if (points_.size() == 1) best = (points_[0] - p).sqrLength();
    if (offset) *offset = std::sqrt(best);
    return bestS;
}

}  // namespace eng
