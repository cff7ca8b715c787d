// The ocean: the disc grid, the waves of the emitters (the bounding rows against every vertex),
// emitters dying out, the faces turning under water, and the mesh kept in place for the renderer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/render/renderer.hpp"
#include "game/effects/ocean.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Speed is WaveLength * Frequency = 4 * 0.5 = 2 units a second, so with Lifetime 6 and
// DecayDistance 12 an emitter is finished once its time passes 6 + 12 / 2 = 12 seconds. The tests
// pick their start times against that limit.
WaveEmitter emitter(Vec2 at, float currentTime = 0) {
    WaveEmitter e;
    e.Position = at;
    e.Lifetime = 6;
    e.CurrentTime = currentTime;
    e.Frequency = 0.5f;
    e.WaveLength = 4;
    e.Amplitude = 0.8f;
    e.DecayDistance = 12;
    return e;
}

// The base classes are built before the members, so engine exists when the initialisers create the
// objects. The camera starts 5 above the origin, over the water; tests that need it elsewhere move
// it before running frames.
struct Sea : ::testing::Test, GameFixture {
    GameObject* cam = engine.createObject("Main Camera");
    GameObject* water = engine.createObject("Ocean");
    Ocean* ocean = water->addComponent<Ocean>();
    Sea() {
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setPosition({0, 5, 0});
    }
};

}  // namespace

// A cell of vertexGrid holds -1 outside the disc, 0 for the one shared rim vertex, or the positive
// index of a vertex of its own. Expected sizes: 2 * 10 / 1 = 20 cells a side, centred on (20 - 1)
// / 2 = 9.5, so cell (a, b) lies at local (a - 9.5, b - 9.5).
TEST_F(Sea, TheDiscGridHasItsRimAndOwnVertices) {
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    ASSERT_TRUE(ocean->Build());
    const int n = ocean->gridSize();
    EXPECT_EQ(n, 20);
    EXPECT_FLOAT_EQ(ocean->gridCenter(), 9.5f);
    EXPECT_EQ(ocean->vertexGrid(0, 0), -1) << "(-9.5, -9.5) lies outside the disc";
    EXPECT_GT(ocean->vertexGrid(10, 10), 0);
    const auto& pos = ocean->mesh()->positions;
    EXPECT_EQ(pos[0], (Vec3{0, -20, 0})) << "the shared rim vertex, far below the centre";
    int own = 0, rim = 0;
    for (int b = 0; b < n; ++b) {
        for (int a = 0; a < n; ++a) {
            int v = ocean->vertexGrid(a, b);
            if (v > 0) {
                ++own;
                EXPECT_EQ(pos[static_cast<std::size_t>(v)], (Vec3{a - 9.5f, 0, b - 9.5f}));
                // The pair is spelled out once so that the type of the list can be deduced. A
                // neighbour may be the rim (0) but not outside (-1).
                for (auto [da, db] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}})
                    EXPECT_GE(ocean->vertexGrid(a + da, b + db), 0) << "own vertices have all four neighbours inside";
            } else if (v == 0) {
                ++rim;
            }
        }
        // The edges of a row bound its inside cells.
        for (int a = 0; a < n; ++a)
            if (ocean->vertexGrid(a, b) > 0) {
                EXPECT_GE(a, ocean->gridEdgeFirst(b));
                EXPECT_LE(a, ocean->gridEdgeLast(b));
            }
    }
    // The extra one is the shared rim vertex: every position belongs to a cell or is vertex 0,
    // with none left over.
    EXPECT_EQ(static_cast<std::size_t>(own) + 1, pos.size());
    EXPECT_GT(rim, 0);
    // Every triangle's front faces up (clockwise seen from above) unless it is a flat rim one.
    const auto& idx = ocean->mesh()->indices;
    // An assertion that stops the test, because the loop below reads idx[k + 1] and idx[k + 2]
    // without a bounds check.
    ASSERT_EQ(idx.size() % 3, 0u);
    for (std::size_t k = 0; k < idx.size(); k += 3) {
        // For example the corners (0,0,0), (0,0,1), (1,0,0) give the cross product (0,1,0), which
        // points up. Triangles with a corner at index 0 are left out, since that vertex sits at y
        // = -20 and their slope says nothing about the surface.
        Vec3 f = cross(pos[idx[k + 1]] - pos[idx[k]], pos[idx[k + 2]] - pos[idx[k]]);
        if (idx[k] && idx[k + 1] && idx[k + 2]) {
            EXPECT_GT(f.y, 0);
        }
    }
}

TEST_F(Sea, RefusesAGridItCannotBuild) {
    // Zero and negative tiles, no distance, and a grid far too large: 2 * 100000 / 0.001 would be
    // 200 million cells a side.
    for (auto [tile, distance] : {std::pair{0.0f, 10}, {-1.0f, 10}, {1.0f, 0}, {0.001f, 100000}}) {
        ocean->TileSize = tile;
        ocean->ViewDistance = distance;
        // Made anew for each case, so the count of one error below belongs to this case alone.
        log::Capture logs;
        expectError("no surface for TileSize");
        EXPECT_FALSE(ocean->Build());
        EXPECT_EQ(logs.count(log::Level::Error), 1) << tile << " " << distance;
    }
}

TEST_F(Sea, WithoutEmittersTheSeaIsFlatAndFollowsTheCamera) {
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    frames(2);
    cam->transform().setPosition({40, 5, -7});
    frames(1);
    EXPECT_EQ(water->transform().position(), (Vec3{40, 0, -7}));
    // Starts at 1 because vertex 0 is the rim vertex, which stays far below the surface.
    for (std::size_t i = 1; i < ocean->mesh()->positions.size(); ++i) EXPECT_EQ(ocean->mesh()->positions[i].y, 0);
    EXPECT_EQ(ocean->GetHeightAtLocation(3, 4), 0);
    EXPECT_EQ(ocean->GetNormalAtLocation(3, 4), (Vec3{0, 1, 0}));
    EXPECT_NEAR(ocean->mesh()->normals[static_cast<std::size_t>(ocean->vertexGrid(10, 10))].y, 1, 1e-6f);
}

// After 0.1 s at speed 2 the outer radius is 0.2, and the inner one is still 0 because the emitter
// is within its Lifetime. The second step brings the time to 100.1, well past the 12 s limit.
TEST(WaveEmitters, TheRingGrowsThenDiesOut) {
    WaveEmitter e = emitter({0, 0});
    e.Update(0.1f);
    const float speed = 4 * 0.5f;
    EXPECT_FLOAT_EQ(e.MaxRadius, 0.1f * speed) << "the outer edge after the first frame";
    EXPECT_EQ(e.minRadiusSquared, 0);
    EXPECT_TRUE(e.HasWaves);
    e.Update(100);
    EXPECT_FALSE(e.HasWaves) << "past Lifetime + DecayDistance / speed";
    EXPECT_EQ(e.GetWaveHeight(0, 0), 0);
}

// Checks the ocean's own summing against a plain one: each vertex is compared with GetWaveHeight
// added up over all the emitters, including those the ocean can skip.
TEST_F(Sea, EmittersAddTheirWavesOnlyWhereTheRingIsAndLeaveWhenDone) {
    ocean->TileSize = 1;
    ocean->ViewDistance = 20;
    // One near the rim, one partly outside the disc, one far away (skipped).
    ocean->WaveEmitters = {emitter({3, 2}, 2), emitter({17, -12}, 3), emitter({500, 0}, 1)};
    frames(1);  // builds
    for (int f = 0; f < 30; ++f) {
        // Copied before Animate, which ages the ocean's emitters; the copies then take the same
        // step by hand, so both sides are at the same time when compared.
        std::vector<WaveEmitter> before = ocean->WaveEmitters;
        ocean->Animate(0.05f);
        for (WaveEmitter& e : before) e.Update(0.05f);
        // Every own vertex has the sum of every emitter's wave at its world point.
        const Vec3 here = water->transform().position();
        const auto& pos = ocean->mesh()->positions;
        int waving = 0;
        for (std::size_t i = 1; i < pos.size(); ++i) {
            waving += pos[i].y != 0;
            float expected = 0;
            // Mesh positions are local to the water object while emitters work in world space,
            // hence the offset.
            for (const WaveEmitter& e : before) expected += e.GetWaveHeight(pos[i].x + here.x, pos[i].z + here.z);
            ASSERT_NEAR(pos[i].y, expected, 1e-5f) << "vertex " << i << " frame " << f;
        }
        // Guards against a comparison that passes only because everything is flat.
        EXPECT_GT(waving, 50);
    }
    // The oldest has reached about 4.5 s here, so none is finished; the step of 100 then ends all
    // three.
    EXPECT_EQ(ocean->WaveEmitters.size(), 3u);
    ocean->Animate(100);
    EXPECT_TRUE(ocean->WaveEmitters.empty()) << "finished emitters leave in the frame they finish";
}

TEST_F(Sea, TheSurfaceTurnsOverOnceWhenTheCameraGoesUnderAndBack) {
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    ocean->WaveEmitters = {emitter({0, 0}, 0.5f)};
    ocean->WaveEmitters[0].Lifetime = 1000;
    frames(1);
    // A copy, since the turning changes the mesh's own indices.
    const std::vector<std::uint32_t> upright = ocean->mesh()->indices;
    cam->transform().setPosition({0, -3, 0});
    frames(1);
    EXPECT_TRUE(ocean->isUnderwater());
    std::vector<std::uint32_t> flipped = ocean->mesh()->indices;
    // Swapping the first two corners, (a, b, c) to (b, a, c), reverses the winding; the third
    // stays put. A second swap restores the original order, which the last check relies on.
    for (std::size_t k = 0; k < upright.size(); k += 3) {
        ASSERT_EQ(flipped[k], upright[k + 1]);
        ASSERT_EQ(flipped[k + 1], upright[k]);
        ASSERT_EQ(flipped[k + 2], upright[k + 2]);
    }
    frames(3);
    EXPECT_EQ(ocean->mesh()->indices, flipped) << "turned once, not every frame";
    cam->transform().setPosition({0, 4, 0});
    frames(1);
    EXPECT_FALSE(ocean->isUnderwater());
    EXPECT_EQ(ocean->mesh()->indices, upright);
}

TEST_F(Sea, TheRendererGetsOneMeshRewrittenInPlace) {
    NullRenderer renderer;
    // Not used by name afterwards, but it must live through the test: with no renderer the ocean
    // puts off rewriting its vertices, and the version would not rise by one each frame.
    RenderSystem render(engine, renderer, [] { return ScreenSize{320, 180}; });
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    ocean->WaveEmitters = {emitter({0, 0}, 1)};
    frames(1);
    auto* r = water->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr) << "made when the object has none";
    auto first = r->mesh();
    ASSERT_EQ(first.get(), ocean->mesh().get());
    const std::uint64_t id = first->id, version = first->version;
    frames(5);
    EXPECT_EQ(r->mesh()->id, id);
    EXPECT_EQ(r->mesh()->version, version + 5);
}

TEST_F(Sea, HeadlessTheSurfaceWaitsForItsReader) {
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    ocean->WaveEmitters = {emitter({0, 0}, 1)};
    frames(1);
    auto* r = water->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    // Taken from the MeshRenderer because ocean->mesh() brings a stale surface up to date, which
    // would spoil the version check below.
    const eng::Mesh& m = *r->mesh();  // what a renderer would read, without asking the ocean
    const std::uint64_t version = m.version;
    cam->transform().setPosition({3, 5, 2});
    frames(5);
    EXPECT_FALSE(engine.drawsFrames());
    EXPECT_EQ(m.version, version) << "no renderer: the vertices are not rewritten";
    EXPECT_TRUE(ocean->surfaceStale());
    EXPECT_EQ(water->transform().position(), (Vec3{3, 0, 2})) << "the disc still follows the camera";
    // One frame before the move and five after, at 1/60 s each: 1 + 0.1 = 1.1.
    EXPECT_FLOAT_EQ(ocean->WaveEmitters[0].CurrentTime, 1 + 6 * (1.0f / 60)) << "the waves still age";

    // Read, the mesh is the same as one rewritten every frame.
    ocean->mesh();
    // The five postponed frames cost a single rewrite, made by the call to mesh().
    EXPECT_EQ(m.version, version + 1);
    EXPECT_FALSE(ocean->surfaceStale());
    for (int a = 0; a < ocean->gridSize(); ++a) {
        int v = ocean->vertexGrid(a, 10);
        if (v <= 0) continue;
        const Vec3& p = m.positions[static_cast<std::size_t>(v)];
        // The water sits at (3, 0, 2), so that offset turns the local vertex into the world point
        // the height query takes.
        EXPECT_FLOAT_EQ(p.y, ocean->GetHeightAtLocation(p.x + 3, p.z + 2)) << a;
    }
}

// The camera at -0.2 lies between the water line at -0.5 and world 0, so comparing its height with
// 0 instead of the parent's height would wrongly report it as under water.
TEST_F(Sea, UnderAParentTheWaterLineIsTheParentsHeight) {
    GameObject* level = engine.createObject("Sea Level");
    level->transform().setPosition({0, -0.5f, 0});
    water->setParent(level);
    ocean->TileSize = 1;
    ocean->ViewDistance = 10;
    cam->transform().setPosition({12, -0.2f, 3});  // above the water line, below world 0
    frames(2);
    EXPECT_EQ(water->transform().position(), (Vec3{12, -0.5f, 3}));
    EXPECT_FALSE(ocean->isUnderwater());
}

TEST_F(Sea, GridNormalsMatchTheTriangleSumsAboveAndBelow) {
    ocean->TileSize = 0.5f;
    ocean->ViewDistance = 12;
    ocean->WaveEmitters = {emitter({2, 1}, 2), emitter({-6, 4}, 3)};
    frames(1);
    // The same ocean goes through both heights, so the second pass checks the normals after the
    // faces have turned.
    for (float camY : {5.0f, -5.0f}) {
        cam->transform().setPosition({0, camY, 0});
        frames(3);
        // Must be a copy: the recalculation writes its results into the same mesh, and a reference
        // would compare them with themselves.
        const std::vector<Vec3> grid = ocean->mesh()->normals;
        ocean->recalculateNormalsFromTriangles();
        const std::vector<Vec3>& sums = ocean->mesh()->normals;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            ASSERT_NEAR(grid[i].x, sums[i].x, 1e-4f) << i << " camera at " << camY;
            ASSERT_NEAR(grid[i].y, sums[i].y, 1e-4f) << i << " camera at " << camY;
            ASSERT_NEAR(grid[i].z, sums[i].z, 1e-4f) << i << " camera at " << camY;
        }
        // The grid has 2 * 12 / 0.5 = 48 cells a side, so (24, 24) is next to the centre. Its
        // normal points up from above and down from below.
        EXPECT_EQ(grid[static_cast<std::size_t>(ocean->vertexGrid(24, 24))].y > 0, camY > 0);
    }
}
