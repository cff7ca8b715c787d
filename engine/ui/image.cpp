/*
 * Turns an image's settings into coloured triangles: a whole quad, a quad cut along one axis, or a
 * fan around the centre. populateMesh() records the settings it built from and inputsChanged()
 * compares them with the present ones, which tells Graphic::mesh() when to build again. Texture
 * coordinates come from a point's place in the full rect, so a partial fill crops the picture
 * instead of squeezing it.
 */
#include "engine/ui/image.hpp"

#include <algorithm>
#include <cmath>

namespace eng::ui {

void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.0f : clamp01(f); }

bool Image::inputsChanged() { return !(currentKey() == built_); }

namespace {
// Divides by the rect's size, so callers need a non-empty rect; populateMesh() returns early on
// others. The 1 - flips y up into v down: the top edge gets v 0.
Vec2 uvOf(const Rect& r, Vec2 p) { return {(p.x - r.x) / r.width, 1.0f - (p.y - r.y) / r.height}; }

UIVertex vert(const Rect& r, Vec2 p, const Color& c) { return {{p.x, p.y, 0}, uvOf(r, p), c}; }

void quad(std::vector<UIVertex>& out, const Rect& r, float x0, float y0, float x1, float y1, const Color& c) {
    UIVertex tl = vert(r, {x0, y1}, c), tr = vert(r, {x1, y1}, c), br = vert(r, {x1, y0}, c), bl = vert(r, {x0, y0}, c);
    out.insert(out.end(), {tl, tr, br, br, bl, tl});
}

// Where a ray from the rect's centre at `deg` leaves the rect.
Vec2 edgePoint(const Rect& r, float deg) {
    float a = deg * kDeg2Rad;
    float dx = std::cos(a), dy = std::sin(a);
    float hw = r.width * 0.5f, hh = r.height * 0.5f;
    // A ray parallel to an edge pair never meets it, so that distance becomes huge and the other
    // one wins. For a 100 x 50 rect at 0 degrees, tx is 50 and ty 1e30, which gives the middle of
    // the right edge.
    float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    Vec2 c = r.center();
    return {c.x + dx * t, c.y + dy * t};
}

float wrap360(float a) {
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 below.
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360.0f : a;
}

void radial(std::vector<UIVertex>& out, const Rect& r, float fill, int origin, bool clockwise, const Color& c) {
    static const float starts[4] = {270, 0, 90, 180};  // bottom, right, top, left
    // The double modulo keeps a negative origin inside the table: -1 becomes 3, the left side.
    float start = starts[((origin % 4) + 4) % 4];
    float sweep = fill * 360.0f;
    float dir = clockwise ? -1.0f : 1.0f;
    // Sweep positions of the boundary points: the start, every corner passed, the end.
    std::vector<float> at{0};
    Vec2 ctr = r.center();
    const Vec2 cornersAt[4] = {{r.x, r.y}, {r.x, r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.y}};
    for (const Vec2& k : cornersAt) {
        float ang = std::atan2(k.y - ctr.y, k.x - ctr.x) * kRad2Deg;
        float s = wrap360(clockwise ? start - ang : ang - start);
        // A triangle spanning a corner would cut it off, so each corner inside the sweep splits
        // the fan. On a square filled 0.25 clockwise from the top, the sweep is 90 and the
        // upper-right corner lies at 45, giving two triangles.
        if (s > 0 && s < sweep) at.push_back(s);
    }
    at.push_back(sweep);
    // Corners were visited in a fixed order, not in the order the sweep passes them.
    std::sort(at.begin(), at.end());
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
        Vec2 a = edgePoint(r, start + dir * at[i]);
        Vec2 b = edgePoint(r, start + dir * at[i + 1]);
        out.push_back(vert(r, ctr, c));
        out.push_back(vert(r, a, c));
        out.push_back(vert(r, b, c));
    }
}
}  // namespace

void Image::populateMesh(std::vector<UIVertex>& out, const Rect& r) {
    // Recorded ahead of the early returns; otherwise an image that draws nothing would count as
    // changed on each read.
    built_ = currentKey();
    if (r.width <= 0 || r.height <= 0) return;
    if (type == ImageType::Simple) {
        quad(out, r, r.x, r.y, r.xMax(), r.yMax(), color);
        return;
    }
    float f = fillAmount_;
    if (f <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            if (fillOrigin == 1) quad(out, r, r.xMax() - r.width * f, r.y, r.xMax(), r.yMax(), color);
            else quad(out, r, r.x, r.y, r.x + r.width * f, r.yMax(), color);
            break;
        case FillMethod::Vertical:
            if (fillOrigin == 1) quad(out, r, r.x, r.yMax() - r.height * f, r.xMax(), r.yMax(), color);
            else quad(out, r, r.x, r.y, r.xMax(), r.y + r.height * f, color);
            break;
        case FillMethod::Radial360:
            if (f >= 1) quad(out, r, r.x, r.y, r.xMax(), r.yMax(), color);
            else radial(out, r, f, fillOrigin, fillClockwise, color);
            break;
    }
}

}  // namespace eng::ui
