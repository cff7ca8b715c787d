#pragma once
// A circular water surface around the camera. It is one mesh built at start: a disc of grid
// vertices of radius ViewDistance whose rim cells all share one vertex far below the centre,
// so the outermost triangles slope steeply down. Every frame the disc slides under the camera,
// is flattened, gets the ripples of the wave emitters (sampled at world positions, so the waves
// stay put while the disc moves) and turns its faces around when the camera goes under water.
//
// The water line is the height of the ocean's parent (world height 0 for an ocean at the root),
// so a scene whose ground lies at 0 can keep its sea a little below it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "game/effects/wave_emitter.hpp"

namespace game {

class Ocean : public eng::Component {
public:
    float TileSize = 1;
    int ViewDistance = 100;
    std::vector<WaveEmitter> WaveEmitters;
    eng::Ref<eng::Camera> FollowCamera;  // none: the main camera
    static constexpr float NormalTriangleSize = 0.2f;

    void start() override;
    void update() override;
    // Builds the mesh; false (logged) when TileSize or ViewDistance cannot make one.
    bool Build();
    // One frame of the surface with `deltaTime` seconds of game time.
    void Animate(float deltaTime);

    // Sum of every emitter's wave at a world point (height above the water line).
    float GetHeightAtLocation(float x, float z) const;
    eng::Vec3 GetNormalAtLocation(float x, float z) const;

    int gridSize() const { return n_; }
    float gridCenter() const { return gridCenter_; }
    // Per cell (a column, b row): -1 outside the disc, 0 rim, else the index of its own vertex.
    int vertexGrid(int a, int b) const { return vertexGrid_[static_cast<std::size_t>(b * n_ + a)]; }
    // Per row: the first and the last column of the disc.
    int gridEdgeFirst(int b) const { return gridEdges_[static_cast<std::size_t>(b) * 2]; }
    int gridEdgeLast(int b) const { return gridEdges_[static_cast<std::size_t>(b) * 2 + 1]; }
    bool isUnderwater() const { return isUnderwater_; }
    const std::shared_ptr<eng::Mesh>& mesh() const { return mesh_; }

    // One emitter's waves added to the vertices: only the grid rows its circle crosses, and in
    // each only the chord inside it (the disc at objectX, objectZ). Part of Animate.
    void addWaves(const WaveEmitter& e, float objectX, float objectZ);

    static void registerType();

    // Area-weighted vertex normals of the whole mesh from its triangles (what the grid-aware
    // recalculation must match; tests and benchmarks compare against it).
    void recalculateNormalsFromTriangles();

private:
    // The same normals, grid-aware: an own vertex ringed by own vertices gets the closed form of
    // its six triangles from the heights around it; only triangles at the rim are summed.
    void recalculateNormals();
    void prepareNormals();
    // Consecutive ringed vertices of one row: v .. v + count - 1, with their neighbours in the
    // rows above (n ..) and below (s ..); east, west and the sw-ne diagonal are one step along.
    struct RingRun {
        std::uint32_t v, n, s, count;
    };
    std::vector<RingRun> rings_;
    std::vector<std::uint32_t> edgeVertices_;   // every vertex not in rings_
    std::vector<std::uint32_t> edgeTriangles_;  // first index of each triangle touching one
    int n_ = 0;
    float gridCenter_ = 0;
    std::vector<int> vertexGrid_;  // row-major: b * n + a
    std::vector<int> gridEdges_;   // per row: first, last
    std::shared_ptr<eng::Mesh> mesh_;
    bool isUnderwater_ = false;
    bool built_ = false;
};

}  // namespace game
