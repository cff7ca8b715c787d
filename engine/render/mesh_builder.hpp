#pragma once
// Builds flat-shaded, vertex-coloured low-poly meshes out of simple solids (boxes, tapered boxes,
// cylinders, cones, gems, rings). Every face gets its own vertices and its face normal, which is
// the faceted look the cars and props want. Solids are convex, so each face is turned to point
// away from its solid's centre; callers never think about winding.
#include <memory>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/mat4.hpp"
#include "engine/render/mesh.hpp"

namespace eng {

class MeshBuilder {
public:
    // Colour of what is added next; glow 0 is lit by the lights, 1 shows the colour as is.
    void setColor(const Color& c, float glow = 0) { color_ = {c.r, c.g, c.b, clamp01(glow)}; }
    // Frame of what is added next (points are given in it); identity by default.
    void setFrame(const Mat4& frame);
    void resetFrame() { setFrame(Mat4::identity()); }

    void box(const Vec3& center, const Vec3& size);
    // A box whose top face is drawn in by `insetX` on each side and by `insetFront` (+z) and
    // `insetBack` (-z): cabins, bonnets, wedges.
    void taperedBox(const Vec3& center, const Vec3& size, float insetX, float insetFront, float insetBack);
    // Eight corners: bottom 0..3 then top 4..7, each ring in order around its face.
    void hexahedron(const Vec3 (&corners)[8]);
    // A round solid along the x axis (wheels, pipes) or the y axis (posts, trunks).
    void cylinderX(const Vec3& center, float radius, float length, int segments);
    void cylinderY(const Vec3& center, float radius, float length, int segments);
    void coneY(const Vec3& baseCenter, float radius, float height, int segments);
    // A cut gem: a crown cone over a pavilion cone, widest at `center`.
    void gem(const Vec3& center, float radius, float crown, float pavilion, int segments);
    // A ring around the z axis (faces +z/-z) with a square cross-section.
    void ring(const Vec3& center, float radius, float thickness, int segments);
    // One flat convex polygon; `outward` says which side is its front.
    void polygon(const std::vector<Vec3>& points, const Vec3& outward);

    std::size_t vertexCount() const { return mesh_.positions.size(); }
    // The finished mesh (a fresh id); the builder is empty afterwards.
    std::shared_ptr<const Mesh> build();

private:
    void face(const std::vector<Vec3>& local, const Vec3& localCenter);
    Mesh mesh_;
    Color color_ = Color::white();
    Mat4 frame_;
    bool identity_ = true;
};

}  // namespace eng
