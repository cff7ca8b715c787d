/*
 * Builds a dial's mesh from coloured triangles: the whole track, the filled part over it, then the
 * needle. populateMesh stores the inputs it used in built_, and inputsChanged compares the current
 * ones with them, so the public fields in Key can be set directly.
 */
#include "engine/ui/dial.hpp"

#include <algorithm>
#include <cmath>

namespace eng::ui {

void Dial::setValue(float v) { value_ = std::isnan(v) ? minValue : v; }

float Dial::fraction() const {
    float span = maxValue - minValue;
    // An empty range would divide by zero, so it reads as 0. A reversed one works: from 10 down to
    // 0, value 4 gives -6 / -10 = 0.6.
    if (!std::isfinite(span) || std::fabs(span) < 1e-9f) return 0;
    return clamp01((value_ - minValue) / span);
}

bool Dial::inputsChanged() { return !(currentKey() == built_); }

namespace {
UIVertex vert(Vec2 p, const Color& c) { return {{p.x, p.y, 0}, {0, 0}, c}; }

// Quads of the ring between radii r0 and r1 from angle a0 to a1 (degrees), about 6 degrees each.
void arc(std::vector<UIVertex>& out, Vec2 c, float r0, float r1, float a0, float a1, const Color& col) {
    // The default 270 degree sweep makes 45 quads; a zero sweep still makes one.
    int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 6.0f)));
    for (int i = 0; i < steps; ++i) {
        float t0 = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps)) * kDeg2Rad;
        float t1 = (a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps)) * kDeg2Rad;
        Vec2 d0{std::cos(t0), std::sin(t0)}, d1{std::cos(t1), std::sin(t1)};
        UIVertex i0 = vert(c + d0 * r0, col), o0 = vert(c + d0 * r1, col), i1 = vert(c + d1 * r0, col), o1 = vert(c + d1 * r1, col);
        out.insert(out.end(), {i0, o0, o1, o1, i1, i0});
    }
}
}  // namespace

void Dial::populateMesh(std::vector<UIVertex>& out, const Rect& r) {
    // Stored before the early return, so an empty rect doesn't leave the dial counting as changed.
    built_ = currentKey();
    if (r.width <= 0 || r.height <= 0 || !std::isfinite(startAngle) || !std::isfinite(endAngle)) return;
    Vec2 c = r.center();
    float radius = std::min(r.width, r.height) * 0.5f;
    float inner = radius * (1.0f - std::clamp(thickness, 0.02f, 1.0f));
    arc(out, c, inner, radius, startAngle, endAngle, trackColor);
    // On the default arc, half way is 225 - 270 * 0.5 = 90, straight up.
    float at = startAngle + (endAngle - startAngle) * fraction();
    if (fraction() > 0) arc(out, c, inner, radius, startAngle, at, color);
    if (needle) {
        float a = at * kDeg2Rad;
        Vec2 d{std::cos(a), std::sin(a)}, side{-d.y, d.x};
        float w = radius * 0.06f;
        out.push_back(vert(c + side * w, color));
        out.push_back(vert(c + d * (inner * 0.95f), color));
        out.push_back(vert(c - side * w, color));
    }
}

}  // namespace eng::ui
