/*
 * Turns shape formulas and plain vertex lists into immutable triangle meshes. Primitives fill a
 * short-lived Builder, which picks the winding of the triangles, and leave through done(); lists
 * from outside are checked first and keep the winding they came with. Both routes end in
 * Mesh::finish(), which must run after the last position is added because it measures the bounds.
 * Primitives are built once and shared.
 */
#include "engine/render/mesh.hpp"

#include <atomic>
#include <cmath>
#include <tuple>

namespace eng {

namespace {

// Starts at 1, so id 0 marks a mesh finish() has not seen. The atomic step keeps ids distinct when
// two threads finish meshes at once.
std::atomic<std::uint64_t> nextMeshId{1};

struct Builder {
    Mesh m;
    std::uint32_t vertex(const Vec3& p, const Vec3& n) {
        m.positions.push_back(p);
        m.normals.push_back(n.normalized());
        return static_cast<std::uint32_t>(m.positions.size() - 1);
    }
    // Orders the corners so the front faces the way the vertex normals point; drops degenerate
    // triangles (sphere poles).
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = m.positions;
        Vec3 face = cross(p[b] - p[a], p[c] - p[a]);
        // The cross product is twice the area long, so this drops triangles below about 5e-7
        // square units. It comes before the winding test because a sliver has no usable direction.
        if (face.sqrLength() < 1e-12f) return;
        Vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // The summed normals stand for the outward side. A negative dot means the corners run the
        // wrong way, and swapping two reverses the face, so callers may list corners in either
        // order.
        if (dot(face, n) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    // A flat quad with corners in order around its edge.
    void quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n) {
        // Four new vertices per quad: neighbouring faces share no normals, which keeps the edges
        // between them hard.
        std::uint32_t a = vertex(p0, n), b = vertex(p1, n), c = vertex(p2, n), d = vertex(p3, n);
        tri(a, b, c);
        tri(a, c, d);
    }
    std::shared_ptr<const Mesh> done() {
        m.finish();
        return std::make_shared<const Mesh>(std::move(m));
    }
};

std::shared_ptr<const Mesh> makeBox() {
    Builder b;
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            // n picks the face; u and v are half edges along the other two axes. For axis 0 and
            // sign +1, c is (0.5, 0, 0) and the first corner is (0.5, -0.5, -0.5). Both signs use
            // the same corner order, so tri() has to turn one face of each pair.
            Vec3 n{}, u{}, v{};
            n[axis] = sign;
            u[(axis + 1) % 3] = h;
            v[(axis + 2) % 3] = h;
            Vec3 c = n * h;
            b.quad(c - u - v, c + u - v, c + u + v, c - u + v, n);
        }
    return b.done();
}

// Rings of a surface of revolution around y: `profile` gives (radius, y, normal radial part,
// normal y) for each ring from bottom to top.
struct RingPoint { float r, y, nr, ny; };
void revolve(Builder& b, const std::vector<RingPoint>& profile, int segments) {
    std::uint32_t base = static_cast<std::uint32_t>(b.m.positions.size());
    for (const auto& rp : profile)
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float cs = std::cos(a), sn = std::sin(a);
            b.vertex({rp.r * cs, rp.y, rp.r * sn}, {rp.nr * cs, rp.ny, rp.nr * sn});
        }
    // A ring's first vertex is repeated at the full turn: 32 segments give a stride of 33. So i0 +
    // 1 stays within its ring and the last cell needs no wrap-around.
    std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring + 1 < profile.size(); ++ring)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            std::uint32_t i0 = base + ring * stride + s, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            // In cells next to a pole one edge shrinks to a point, so tri() keeps one of these two
            // triangles and drops the other.
            b.tri(i0, i2, i1);
            b.tri(i1, i2, i3);
        }
}

void disc(Builder& b, float y, float r, float ny, int segments) {
    // The cap has rim vertices of its own with vertical normals; sharing those of the side would
    // smear the shading over the rim.
    std::uint32_t centre = b.vertex({0, y, 0}, {0, ny, 0});
    std::uint32_t first = static_cast<std::uint32_t>(b.m.positions.size());
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.vertex({r * std::cos(a), y, r * std::sin(a)}, {0, ny, 0});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) b.tri(centre, first + s, first + s + 1);
}

// Half a sphere's profile: from the equator (t = 0) to a pole, at height offset `y0`.
void hemisphereProfile(std::vector<RingPoint>& out, float r, float y0, float dir, int rings, bool includeEquator) {
    for (int i = includeEquator ? 0 : 1; i <= rings; ++i) {
        // A quarter turn in equal steps. With r 0.5, y0 0, dir 1 and 12 rings, i = 4 is 30
        // degrees: radius 0.433, height 0.25, normal (0.866, 0.5).
        float phi = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(rings);
        float c = std::cos(phi), s = std::sin(phi);
        out.push_back({r * c, y0 + dir * r * s, c, dir * s});
    }
}

std::shared_ptr<const Mesh> makeSphere() {
    Builder b;
    std::vector<RingPoint> prof;
    const int rings = 12;
    std::vector<RingPoint> lower;
    hemisphereProfile(lower, 0.5f, 0, -1, rings, true);
    // Reversed to run from the bottom pole up to the equator. Otherwise revolve() would join the
    // bottom pole straight to the upper half.
    prof.assign(lower.rbegin(), lower.rend());
    // The equator is already in the list, so it is skipped here: 13 + 12 = 25 rings.
    hemisphereProfile(prof, 0.5f, 0, 1, rings, false);
    revolve(b, prof, 32);
    return b.done();
}

std::shared_ptr<const Mesh> makeCylinder() {
    Builder b;
    revolve(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, 32);
    disc(b, 1, 0.5f, 1, 32);
    disc(b, -1, 0.5f, -1, 32);
    return b.done();
}

std::shared_ptr<const Mesh> makeCapsule() {
    Builder b;
    const int rings = 8;
    std::vector<RingPoint> lower, prof;
    hemisphereProfile(lower, 0.5f, -0.5f, -1, rings, true);
    prof.assign(lower.rbegin(), lower.rend());
    // Both equators stay, at y = -0.5 and 0.5 with equal radius; the band revolve() puts between
    // them is the straight side.
    hemisphereProfile(prof, 0.5f, 0.5f, 1, rings, true);
    revolve(b, prof, 32);
    return b.done();
}

std::shared_ptr<const Mesh> makePlane() {
    Builder b;
    b.quad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, Vec3::up());
    return b.done();
}

std::shared_ptr<const Mesh> makeTorus() {
    // A hoop in the x/y plane, its hole along z: the tube's centre circle has radius
    // 0.5 - kTorusTube, so the outer edge is 0.5.
    Builder b;
    const int major = 48, minor = 12;
    const float centre = 0.5f - kTorusTube;
    const std::uint32_t stride = minor + 1;
    for (int i = 0; i <= major; ++i) {
        float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(major);
        Vec3 radial{std::cos(a), std::sin(a), 0};
        for (int j = 0; j <= minor; ++j) {
            float t = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(minor);
            // radial and z are perpendicular unit vectors, so n has unit length and doubles as the
            // direction from the tube's centre to its surface.
            Vec3 n = radial * std::cos(t) + Vec3{0, 0, std::sin(t)};
            b.vertex(radial * centre + n * kTorusTube, n);
        }
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(major); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(minor); ++j) {
            std::uint32_t i0 = i * stride + j, i1 = i0 + 1, i2 = i0 + stride, i3 = i2 + 1;
            b.tri(i0, i2, i1);
            b.tri(i1, i2, i3);
        }
    return b.done();
}

std::shared_ptr<const Mesh> makeWedge() {
    Builder b;
    const float h = 0.5f;
    Vec3 fl{-h, -h, -h}, fr{h, -h, -h}, bl{-h, -h, h}, br{h, -h, h}, tl{-h, h, h}, tr{h, h, h};
    b.quad(fl, fr, br, bl, Vec3::down());                     // bottom
    b.quad(bl, br, tr, tl, Vec3::forward());                  // back wall
    // The slope contains the direction (0, 1, 1), so (0, 1, -1) is perpendicular to it and points
    // up and out.
    b.quad(fl, fr, tr, tl, Vec3{0, 1, -1}.normalized());      // slope
    for (auto [a, c, d, n] : {std::tuple{fl, bl, tl, Vec3::left()}, std::tuple{fr, br, tr, Vec3::right()}}) {
        std::uint32_t i = b.vertex(a, n), j = b.vertex(c, n), k = b.vertex(d, n);
        b.tri(i, j, k);
    }
    return b.done();
}

}  // namespace

void Mesh::finish() {
    // Each call takes a new id, even for an empty mesh, so finishing a mesh twice makes it count
    // as a different one.
    id = nextMeshId.fetch_add(1);
    if (positions.empty()) {
        boundsCenter = boundsMin = boundsMax = {};
        boundsRadius = 0;
        return;
    }
    Vec3 lo = positions[0], hi = positions[0];
    for (const auto& p : positions)
        for (int i = 0; i < 3; ++i) {
            lo[i] = std::min(lo[i], p[i]);
            hi[i] = std::max(hi[i], p[i]);
        }
    boundsMin = lo;
    boundsMax = hi;
    boundsCenter = (lo + hi) * 0.5f;
    // Measured from the middle of the box to the farthest vertex, so the sphere holds every
    // position but need not be the smallest that does. The unit box gets sqrt(0.75), about 0.866.
    boundsRadius = 0;
    for (const auto& p : positions) boundsRadius = std::max(boundsRadius, distance(p, boundsCenter));
}

const std::vector<std::string>& primitiveShapeNames() {
    // Same order as PrimitiveShape, so a name's position equals its enum value; keep the two in
    // step.
    static const std::vector<std::string> names{"box", "sphere", "cylinder", "plane", "capsule", "wedge", "torus", "custom"};
    return names;
}

std::shared_ptr<const Mesh> primitiveMesh(PrimitiveShape shape) {
    // Built on first use and shared by every renderer of that shape (thread-safe statics).
    switch (shape) {
    case PrimitiveShape::Box: { static auto m = makeBox(); return m; }
    case PrimitiveShape::Sphere: { static auto m = makeSphere(); return m; }
    case PrimitiveShape::Cylinder: { static auto m = makeCylinder(); return m; }
    case PrimitiveShape::Plane: { static auto m = makePlane(); return m; }
    case PrimitiveShape::Capsule: { static auto m = makeCapsule(); return m; }
    case PrimitiveShape::Wedge: { static auto m = makeWedge(); return m; }
    case PrimitiveShape::Torus: { static auto m = makeTorus(); return m; }
    case PrimitiveShape::Custom: break;
    }
    return nullptr;
}

// On failure `error` describes the first problem found; on success it is left untouched. The index
// check must pass before normals are computed, since that step indexes the vertices directly.
std::shared_ptr<const Mesh> meshFromLists(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                          const std::vector<Vec3>& normals, std::string& error) {
    if (vertices.empty() || indices.empty()) {
        error = "the mesh has no vertices or no indices";
        return nullptr;
    }
    if (indices.size() % 3 != 0) {
        error = "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
        return nullptr;
    }
    if (!normals.empty() && normals.size() != vertices.size()) {
        error = "there are " + std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) +
                " vertices";
        return nullptr;
    }
    Mesh m;
    m.positions = vertices;
    m.indices.reserve(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        int ix = indices[i];
        if (ix < 0 || static_cast<std::size_t>(ix) >= vertices.size()) {
            error = "index " + std::to_string(ix) + " at position " + std::to_string(i) + " is outside the " +
                    std::to_string(vertices.size()) + " vertices";
            return nullptr;
        }
        m.indices.push_back(static_cast<std::uint32_t>(ix));
    }
    for (const auto& p : vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            error = "a vertex is not a finite number";
            return nullptr;
        }
    if (!normals.empty()) {
        m.normals.reserve(normals.size());
        for (const auto& n : normals) m.normals.push_back(n.normalized());
    } else {
        m.normals.assign(vertices.size(), Vec3{});
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            // Legs of 2 and 1 add a vector of length 2, legs of 1 and 1 add length 1, so larger
            // faces pull a shared normal harder. The list's winding decides the side.
            Vec3 face = cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);  // length = 2 x area
            m.normals[a] += face;
            m.normals[b] += face;
            m.normals[c] += face;
        }
        // A vertex that no triangle uses, or whose faces cancel out, has a zero sum and no
        // direction; up keeps its normal at unit length.
        for (auto& n : m.normals) n = n.sqrLength() > 0 ? n.normalized() : Vec3::up();
    }
    m.finish();
    return std::make_shared<const Mesh>(std::move(m));
}

}  // namespace eng
