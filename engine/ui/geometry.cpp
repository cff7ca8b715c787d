/*
 * Affine map arithmetic behind UI layout and hit testing: it builds rotations, chains and inverts
 * maps, and carries a rect's corners through one.
 */
#include "engine/ui/geometry.hpp"

#include <cmath>

namespace eng::ui {

Affine2 Affine2::rotate(float degrees) {
    float r = degrees * kDeg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {c, -s, s, c, 0, 0};
}

Affine2 Affine2::operator*(const Affine2& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d, c * o.a + d * o.c, c * o.b + d * o.d,
            a * o.tx + b * o.ty + tx, c * o.tx + d * o.ty + ty};
}

bool Affine2::inverse(Affine2& out) const {
    float det = determinant();
    // NaN compares false with the limit, so it needs the separate finite test to be turned down.
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) {
        out = Affine2{};
        return false;
    }
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The new offset undoes the old one in unscaled units: scale 2 with tx 10 inverts to ia 0.5
    // and tx -5.
    out = {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
    return true;
}

std::array<Vec2, 4> corners(const Rect& r, const Affine2& m) {
    return {m.apply({r.x, r.y}), m.apply({r.x, r.yMax()}), m.apply({r.xMax(), r.yMax()}), m.apply({r.xMax(), r.y})};
}

}  // namespace eng::ui
