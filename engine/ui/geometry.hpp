#pragma once
// 2D rectangles and affine maps for UI layout. UI space is y up; screen pixels have their origin
// at the lower-left corner of the screen.
#include <array>

#include "engine/core/math.hpp"

namespace eng::ui {

struct Rect {
    float x = 0, y = 0;           // lower-left corner
    float width = 0, height = 0;
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 size() const { return {width, height}; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Edges count as inside.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// p' = (a*x + b*y + tx, c*x + d*y + ty)
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine2 translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    static Affine2 rotate(float degrees);  // counter-clockwise
    // The map that applies `o` first, then this one.
    Affine2 operator*(const Affine2& o) const;
    Vec2 apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    float determinant() const { return a * d - b * c; }
    // False (and identity out) when the map squashes everything onto a line or point.
    bool inverse(Affine2& out) const;
};

// Lower-left, upper-left, upper-right, lower-right.
std::array<Vec2, 4> corners(const Rect& r, const Affine2& toScreen);

}  // namespace eng::ui
