/*
 * Breaks solids into flat convex polygons and appends them to one growing mesh. The shape methods
 * only work out corners and a point inside the solid; face() applies the current frame and colour,
 * finds the normal and turns the face away from that point. Frame and colour therefore have to be
 * set before the shape they are meant for, and build() ends the run by handing the mesh over.
 */
#include "engine/render/mesh_builder.hpp"

#include <cmath>

namespace eng {

void MeshBuilder::setFrame(const Mat4& frame) {
    frame_ = frame;
    identity_ = true;
    // Compared exactly, since the flag only lets face() skip the transform; a nearly identical
    // frame is still applied.
    for (int i = 0; i < 16; ++i) identity_ = identity_ && frame.m[i] == Mat4::identity().m[i];
}

void MeshBuilder::face(const std::vector<Vec3>& local, const Vec3& localCenter) {
    if (local.size() < 3) return;
    std::vector<Vec3> p(local);
    Vec3 center = localCenter;
    if (!identity_) {
        for (Vec3& q : p) q = frame_.transformPoint(q);
        // The inner point moves with the corners, and the normal is worked out after the move.
        // That keeps faces pointing outward even under uneven scaling or mirroring.
        center = frame_.transformPoint(center);
    }
    Vec3 centroid;
    for (const Vec3& q : p) centroid += q;
    centroid = centroid / static_cast<float>(p.size());
    // Newell's normal: robust for any planar polygon, whichever way it is wound.
    Vec3 n;
    // The sum is twice the polygon's area long: the square (0,0), (1,0), (1,1), (0,1) in x/y gives
    // (0, 0, 2). Reversing the corners flips its sign, which the centre test below settles.
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vec3& a = p[i];
        const Vec3& b = p[(i + 1) % p.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    if (n.sqrLength() < 1e-14f) return;  // degenerate (a cone's tip row)
    bool flip = dot(n, centroid - center) < 0;
    if (flip) n = -n;
    n = n.normalized();
    // Taken before the corners are appended, so base + i is corner i of this face. Positions,
    // normals and colours grow together to stay one per vertex.
    auto base = static_cast<std::uint32_t>(mesh_.positions.size());
    for (const Vec3& q : p) {
        mesh_.positions.push_back(q);
        mesh_.normals.push_back(n);
        mesh_.colors.push_back(color_);
    }
    // A fan; the front of a triangle is the side its corners run clockwise from, which is where
    // cross(b - a, c - a) points.
    for (std::uint32_t i = 1; i + 1 < p.size(); ++i) {
        std::uint32_t a = base, b = base + i, c = base + i + 1;
        Vec3 fn = cross(mesh_.positions[b] - mesh_.positions[a], mesh_.positions[c] - mesh_.positions[a]);
        if (dot(fn, n) < 0) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }
}

void MeshBuilder::polygon(const std::vector<Vec3>& points, const Vec3& outward) {
    Vec3 c;
    for (const Vec3& q : points) c += q;
    if (!points.empty()) c = c / static_cast<float>(points.size());
    // Puts the inner point behind the polygon, so the side test in face() reduces to dot(n,
    // outward). `outward` must therefore lean out of the polygon's plane; its length does not
    // matter.
    face(points, c - outward);
}

void MeshBuilder::hexahedron(const Vec3 (&k)[8]) {
    Vec3 c;
    for (const Vec3& q : k) c += q;
    c = c / 8.0f;
    face({k[0], k[1], k[2], k[3]}, c);
    face({k[4], k[5], k[6], k[7]}, c);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        // Joins corner i to i + 4, so the top ring must start over corner 0 and run the same way
        // round. At i = 3 the side is 3, 0, 4, 7.
        face({k[i], k[j], k[j + 4], k[i + 4]}, c);
    }
}

void MeshBuilder::taperedBox(const Vec3& c, const Vec3& s, float insetX, float insetFront, float insetBack) {
    float x = s.x * 0.5f, y = s.y * 0.5f, z = s.z * 0.5f;
    // The clamp lets a large insetX close the top into a ridge instead of crossing its sides over.
    // With size (2, 1, 4) and insets 0.3, 1 and 0.5, the top spans x from -0.7 to 0.7 and z from
    // -1.5 to 1.
    float tx = std::max(0.0f, x - insetX), tf = z - insetFront, tb = -z + insetBack;
    const Vec3 k[8] = {c + Vec3{-x, -y, -z}, c + Vec3{x, -y, -z}, c + Vec3{x, -y, z},  c + Vec3{-x, -y, z},
                       c + Vec3{-tx, y, tb}, c + Vec3{tx, y, tb}, c + Vec3{tx, y, tf}, c + Vec3{-tx, y, tf}};
    hexahedron(k);
}

void MeshBuilder::box(const Vec3& c, const Vec3& s) { taperedBox(c, s, 0, 0, 0); }

namespace {
// Points of a circle of `radius` in the plane spanned by u and v around c.
std::vector<Vec3> circle(const Vec3& c, const Vec3& u, const Vec3& v, float radius, int n) {
    // The first point is not repeated at the end, so callers wrap with % n.
    std::vector<Vec3> out;
    for (int i = 0; i < n; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        out.push_back(c + u * (std::cos(a) * radius) + v * (std::sin(a) * radius));
    }
    return out;
}
}  // namespace

void MeshBuilder::cylinderX(const Vec3& c, float r, float len, int n) {
    // Fewer than three points would enclose no area, and face() would drop the caps.
    n = std::max(n, 3);
    Vec3 h{len * 0.5f, 0, 0};
    auto a = circle(c - h, Vec3::up(), Vec3::forward(), r, n);
    auto b = circle(c + h, Vec3::up(), Vec3::forward(), r, n);
    face(a, c);
    face(b, c);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        face({a[i], a[j], b[j], b[i]}, c);
    }
}

void MeshBuilder::cylinderY(const Vec3& c, float r, float len, int n) {
    n = std::max(n, 3);
    Vec3 h{0, len * 0.5f, 0};
    auto a = circle(c - h, Vec3::right(), Vec3::forward(), r, n);
    auto b = circle(c + h, Vec3::right(), Vec3::forward(), r, n);
    face(a, c);
    face(b, c);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        face({a[i], a[j], b[j], b[i]}, c);
    }
}

void MeshBuilder::coneY(const Vec3& base, float r, float height, int n) {
    n = std::max(n, 3);
    auto a = circle(base, Vec3::right(), Vec3::forward(), r, n);
    Vec3 tip = base + Vec3{0, height, 0};
    // Any point inside the cone would do, but not the base centre: it lies in the base's plane,
    // where the side test gives 0 and cannot tell up from down.
    Vec3 c = base + Vec3{0, height * 0.3f, 0};
    face(a, c);
    for (int i = 0; i < n; ++i) face({a[i], a[(i + 1) % n], tip}, c);
}

void MeshBuilder::gem(const Vec3& c, float r, float crown, float pavilion, int n) {
    n = std::max(n, 3);
    auto girdle = circle(c, Vec3::right(), Vec3::forward(), r, n);
    auto table = circle(c + Vec3{0, crown, 0}, Vec3::right(), Vec3::forward(), r * 0.55f, n);
    Vec3 culet = c - Vec3{0, pavilion, 0};
    face(table, c);
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        face({girdle[i], girdle[j], table[j], table[i]}, c);
        face({girdle[i], girdle[j], culet}, c);
    }
}

void MeshBuilder::ring(const Vec3& c, float radius, float t, int n) {
    n = std::max(n, 3);
    float ri = radius - t * 0.5f, ro = radius + t * 0.5f, hz = t * 0.5f;
    for (int i = 0; i < n; ++i) {
        float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(n);
        float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(n);
        Vec3 d0{std::cos(a0), std::sin(a0), 0}, d1{std::cos(a1), std::sin(a1), 0};
        const Vec3 k[8] = {c + d0 * ri + Vec3{0, 0, -hz}, c + d1 * ri + Vec3{0, 0, -hz}, c + d1 * ro + Vec3{0, 0, -hz},
                           c + d0 * ro + Vec3{0, 0, -hz}, c + d0 * ri + Vec3{0, 0, hz},  c + d1 * ri + Vec3{0, 0, hz},
                           c + d1 * ro + Vec3{0, 0, hz},  c + d0 * ro + Vec3{0, 0, hz}};
        // A whole ring is not convex: its inner walls face the hole. Testing each block against
        // its own centre gets them right.
        hexahedron(k);  // each segment is a small convex block
    }
}

std::shared_ptr<const Mesh> MeshBuilder::build() {
    Mesh m = std::move(mesh_);
    // A moved-from mesh has no guaranteed contents, so it is replaced before reuse. Colour and
    // frame carry over to the next mesh.
    mesh_ = Mesh{};
    m.finish();
    return std::make_shared<const Mesh>(std::move(m));
}

}  // namespace eng
