#pragma once
// Triangle meshes: positions, per-vertex normals, and indices. A triangle's front is the side
// from which its corners run clockwise, so cross(b - a, c - a) points out of the front (in our
// left-handed frame). Primitive shapes are generated here, normals included.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position, unit length
    std::vector<std::uint32_t> indices;  // three per triangle
    // Optional, one per position: the vertex colour multiplies the renderer's colour; its alpha
    // is glow (0 lit by the lights, 1 shows the colour at full strength: lamps, windows at night).
    std::vector<Color> colors;
    // Unique per built mesh: GPU buffers are cached under it, so a rebuilt mesh gets a new one.
    std::uint64_t id = 0;
    // A mesh rewritten in place every frame (water) keeps its id and bumps these instead: the
    // renderer then re-uploads into the same buffers rather than piling up new ones. The index
    // version moves only when the triangles changed, so unchanged indices stay on the GPU.
    std::uint64_t version = 0;
    std::uint64_t indexVersion = 0;
    Vec3 boundsCenter;
    float boundsRadius = 0;
    Vec3 boundsMin, boundsMax;  // axis-aligned box of the positions

    std::size_t triangleCount() const { return indices.size() / 3; }
    // Assigns a fresh id and computes the bounding sphere; call once the arrays are final.
    void finish();
};

enum class PrimitiveShape { Box, Sphere, Cylinder, Plane, Capsule, Wedge, Torus, Custom };
// Lower-case names as scene files write them: "box", "sphere", ... "custom".
const std::vector<std::string>& primitiveShapeNames();

// Shared, immutable meshes of unit size, centred on the origin:
//  box      1 x 1 x 1
//  sphere   diameter 1
//  cylinder diameter 1, height 2 (axis y)
//  capsule  diameter 1, height 2 including the caps (axis y)
//  plane    10 x 10 in x/z, facing +y
//  wedge    a 1 x 1 x 1 ramp: the slope rises along +z from the bottom front edge to the top
//           back edge; the bottom and the back are flat.
//  torus    a hoop of outer diameter 1 in the x/y plane (drive through it along z), its tube
//           kTorusTube thick in radius
// Custom gives nullptr.
std::shared_ptr<const Mesh> primitiveMesh(PrimitiveShape shape);
inline constexpr float kTorusTube = 0.06f;

// A mesh from plain lists (scene files). With no normals they are computed from the faces
// (smooth, area-weighted). Returns nullptr and sets `error` when the lists do not make a mesh.
std::shared_ptr<const Mesh> meshFromLists(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                                          const std::vector<Vec3>& normals, std::string& error);

}  // namespace eng
