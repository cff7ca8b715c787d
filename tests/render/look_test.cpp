// What the look is built from, headless: meshes made in code (cars, props), painted materials,
// particles, what the frame gathers from them (draws, lamps by day and night) and the frame-time
// figures.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/platform/frame_timer.hpp"
#include "engine/render/car_body_mesh.hpp"
#include "engine/render/mesh_builder.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/point_light.hpp"
#include "engine/render/prop_mesh.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// Every triangle's front (the side its corners run clockwise from) faces the way its normals
// say, normals are unit length and every vertex has a colour: what the renderer's culling and
// lighting rely on.
void expectWellFormed(const Mesh& m, const std::string& what) {
    // The later loops use position indices on the normals, so the array sizes are settled first. A
    // failed ASSERT returns from this helper only; the calling test goes on with its next line.
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    ASSERT_EQ(m.colors.size(), m.positions.size()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_GE(m.triangleCount(), 4u) << what;
    int wrong = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3& a = m.positions[m.indices[t]];
        const Vec3& b = m.positions[m.indices[t + 1]];
        const Vec3& c = m.positions[m.indices[t + 2]];
        Vec3 front = cross(b - a, c - a);
        // Slivers with almost no area are skipped, because rounding alone decides which way their
        // cross product points. Only the first corner's normal is compared, and a normal lying
        // exactly in the triangle's plane counts as wrong too. Wrong triangles are counted rather
        // than reported one by one, so a mesh gives a single message with the total.
        if (front.sqrLength() > 1e-12f && dot(front, m.normals[m.indices[t]]) <= 0) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << what << ": triangles facing against their normals";
    for (const Vec3& n : m.normals) ASSERT_NEAR(n.length(), 1.0f, 1e-4f) << what;
}

}  // namespace

TEST(MeshBuilder_, SolidsFaceOutwardsWhereverTheyArePlaced) {
    MeshBuilder b;
    // The frame turns and stretches unevenly (y is doubled), so the builder has to carry normals
    // through it as well as positions and bring them back to unit length. With a plain translation
    // a mistake there would go unnoticed.
    b.setFrame(Mat4::trs({3, 1, -2}, Quat::euler(20, 35, -10), {1, 2, 1}));
    b.box({0, 0, 0}, {1, 1, 1});
    b.cylinderX({2, 0, 0}, 0.5f, 1, 12);
    b.gem({0, 2, 0}, 0.5f, 0.3f, 0.5f, 8);
    b.ring({0, -2, 0}, 1.5f, 0.2f, 16);
    b.coneY({-2, 0, 0}, 0.5f, 1, 8);
    auto m = b.build();
    expectWellFormed(*m, "solids");
    // Each solid alone: every face normal points away from the solid's centre.
    struct Solid {
        // Each entry adds one solid to an empty builder; centre is the point inside it that its
        // faces must look away from.
        std::function<void(MeshBuilder&)> add;
        Vec3 centre;
    } solids[] = {{[](MeshBuilder& s) { s.taperedBox({0, 0, 0}, {2, 1, 3}, 0.3f, 0.8f, 0.4f); }, {0, 0, 0}},
                  {[](MeshBuilder& s) { s.cylinderY({1, 1, 1}, 0.3f, 4, 6); }, {1, 1, 1}},
                  {[](MeshBuilder& s) { s.gem({0, 0, 0}, 1, 0.5f, 1, 8); }, {0, 0, 0}}};
    for (auto& s : solids) {
        MeshBuilder one;
        s.add(one);
        auto mesh = one.build();
        // expectWellFormed only shows that winding and normals agree, which a solid turned wholly
        // inside out would still satisfy. Measuring from the centre catches that case. The
        // cylinder sits at (1, 1, 1), so its offsets must be taken from there and not from the
        // origin. The small negative bound leaves room for rounding.
        for (std::size_t i = 0; i < mesh->positions.size(); ++i)
            EXPECT_GT(dot(mesh->normals[i], mesh->positions[i] - s.centre), -1e-4f);
    }
}

TEST(CarBody, DistinctStylesFitTheCarAndLightUpFrontAndBack) {
    std::set<std::size_t> shapes;
    for (int style = 0; style < CarBodyMesh::kStyles; ++style) {
        auto m = CarBodyMesh::bodyMesh(style, {0.2f, 0.4f, 0.9f, 1});
        const std::string what = "style " + std::to_string(style);
        expectWellFormed(*m, what);
        // Packs triangle count and height into one number: 300 triangles with a top at 0.75 give
        // 300075. Two styles with the same count and the same height to the hundredth share a key,
        // and the size check after the loop then fails.
        shapes.insert(m->triangleCount() * 1000 + static_cast<std::size_t>(m->boundsMax.y * 100));
        // Within the car's collider footprint (1.8 x 4.2 m), give or take its bumpers.
        EXPECT_LE(m->boundsMax.x, 1.0f) << what;
        EXPECT_GE(m->boundsMin.z, -2.4f) << what;
        EXPECT_LE(m->boundsMax.z, 2.4f) << what;
        bool head = false, tail = false, paint = false;
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            const Color& c = m->colors[i];
            // Vertex alpha is the mark for glowing. The paint is passed in with alpha 1, yet it is
            // looked for among the vertices that do not glow, so the mesh must store a lower alpha
            // of its own for painted parts.
            bool glows = c.a > 0.99f;
            // Position and colour are both needed: a headlight glows beyond 1.5 in front with
            // plenty of blue, a taillight glows beyond 1.5 behind, strongly red with little green.
            // One matching vertex is enough for each.
            head |= glows && m->positions[i].z > 1.5f && c.b > 0.5f;
            tail |= glows && m->positions[i].z < -1.5f && c.r > 0.8f && c.g < 0.3f;
            paint |= !glows && std::fabs(c.b - 0.9f) < 1e-3f;
        }
        EXPECT_TRUE(head && tail) << what << ": headlights and taillights glow";
        EXPECT_TRUE(paint) << what << ": the paint colour is on the body";
    }
    EXPECT_EQ(shapes.size(), static_cast<std::size_t>(CarBodyMesh::kStyles)) << "every style is its own shape";
    // This compares the returned pointers, not the contents, so an equal style and colour must
    // give back the very same mesh object, with the style number taken round by kStyles.
    EXPECT_EQ(CarBodyMesh::bodyMesh(1, Color::white()), CarBodyMesh::bodyMesh(1 + CarBodyMesh::kStyles, Color::white())) << "styles wrap";
    expectWellFormed(*CarBodyMesh::wheelMesh(), "wheel");
}

TEST(Props, EveryKindIsAWellFormedMesh) {
    // The loop turns an index into a PropKind, so the names must stand in the same order as the
    // enum values; otherwise a failure is reported under the wrong name.
    for (std::size_t k = 0; k < PropMesh::kindNames().size(); ++k)
        for (bool night : {false, true})
            expectWellFormed(*PropMesh::meshFor(static_cast<PropKind>(k), {0.8f, 0.2f, 0.2f, 1}, night),
                             PropMesh::kindNames()[k]);
    auto lampDay = PropMesh::meshFor(PropKind::Roadlight, Color::white(), false);
    auto lampNight = PropMesh::meshFor(PropKind::Roadlight, Color::white(), true);
    EXPECT_NE(lampDay, lampNight) << "the lamp head glows at night only";
    // A kind that does not change at night must return one shared mesh for both flags rather than
    // a second copy.
    EXPECT_EQ(PropMesh::meshFor(PropKind::Cone, Color::white(), false), PropMesh::meshFor(PropKind::Cone, Color::white(), true));
}

TEST(Materials, EachIsPaintedTileableAndTheSameEveryRun) {
    // Starts at 1 because Material::None has no picture; it is checked by itself after the loop.
    for (int i = 1; i < kMaterialCount; ++i) {
        auto m = static_cast<Material>(i);
        const std::string what = materialNames()[static_cast<std::size_t>(i)];
        MaterialTexture t = paintMaterial(m, 64);
        ASSERT_EQ(t.size, 64) << what;
        ASSERT_EQ(t.rgba.size(), 64u * 64u * 4u) << what;
        // Painting again must give the same bytes, so a painter may not draw on the clock or on
        // random state carried over from an earlier call.
        EXPECT_EQ(t.rgba, paintMaterial(m, 64).rgba) << what;
        double sum = 0, sum2 = 0;
        for (std::size_t p = 0; p < t.rgba.size(); p += 4) {
            // The three weights add up to 1, so brightness stays on the same 0 to 255 scale as the
            // channels.
            double l = t.rgba[p] * 0.3 + t.rgba[p + 1] * 0.59 + t.rgba[p + 2] * 0.11;
            sum += l;
            sum2 += l * l;
        }
        double n = 64 * 64, mean = sum / n;
        // The standard deviation is the root of the mean square less the squared mean. If half the
        // pixels were 100 and half 110, that would be 11050 - 11025 = 25, giving 5, which passes;
        // a flat colour gives about 0.
        EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 4.0) << what << " is not one flat colour";
        // Along v every material repeats: the first and last rows nearly match.
        int seam = 0;
        // Compares the green byte of row 0 with that of row 63, column by column. The division
        // below is between integers, so a summed difference of up to 2559 still passes.
        for (int x = 0; x < 64; ++x)
            seam += std::abs(t.rgba[static_cast<std::size_t>(x) * 4 + 1] - t.rgba[(63 * 64 + static_cast<std::size_t>(x)) * 4 + 1]);
        EXPECT_LT(seam / 64, 40) << what << " shows a seam where it repeats";
    }
    EXPECT_TRUE(paintMaterial(Material::None).rgba.empty());
    MaterialTexture road = paintMaterial(Material::Asphalt, 256);
    // Reads the red byte alone, which is enough to tell a pale line from dark grey.
    auto lum = [&](int x, int y) { return road.rgba[(static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)) * 4]; };
    EXPECT_GT(lum(15, 10), 200) << "an edge line near the side";
    EXPECT_LT(lum(64, 10), 110) << "dark asphalt between the lines";
}

TEST(Particles_, BurstsLiveTheirLifetimeInABoundedPool) {
    ParticleSystem ps;
    ParticleLook look = ParticleLook::sparks();
    ps.burst({0, 1, 0}, 20, look, 5);
    EXPECT_EQ(ps.count(), 20u);
    std::vector<ParticleState> out;
    ps.collect(out);
    ASSERT_EQ(out.size(), 20u);
    EXPECT_TRUE(out[0].additive);
    // Half a lifetime leaves some sparks in the air and gives them time to drop. Only one has to
    // be below its starting height of 1, since others may still be on their way up.
    ps.simulate(look.lifetime * 0.5f);
    // Emptied first, so no state from the earlier collect can be counted again.
    out.clear();
    ps.collect(out);
    int fell = 0;
    for (const auto& p : out) fell += p.position.y < 1.0f;
    EXPECT_GT(fell, 0) << "sparks fall";
    // Together with the first step this makes one and a half lifetimes, past the end of every
    // spark.
    ps.simulate(look.lifetime);
    EXPECT_EQ(ps.count(), 0u) << "none outlives its lifetime";
    ps.burst({}, 100000, look, 1);
    EXPECT_EQ(ps.count(), ParticleSystem::kMaxParticles);
    ps.emit({std::nanf(""), 0, 0}, {}, look);
    EXPECT_EQ(ps.count(), ParticleSystem::kMaxParticles) << "a broken position is dropped";
}

TEST(Particles_, ABurstComponentPlaysByItsActionName) {
    SceneKit kit;
    GameObject* o = kit.engine.createObject("Pickup");
    auto* burst = o->addComponent<ParticleBurst>();
    burst->count = 12;
    const TypeInfo* type = registry().find("ParticleBurst");
    ASSERT_NE(type, nullptr);
    // The action is looked up by name in the type registry instead of being called directly, so
    // the test also fails if the component stops registering it.
    const ActionInfo* play = type->action("play");
    ASSERT_NE(play, nullptr);
    kit.engine.step(1.0 / 60);
    ASSERT_TRUE(play->call(burst, Value()));
    ParticleSystem* ps = kit.engine.findSystem<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->count(), 12u);
    NullRenderer null;
    RenderSystem render(kit.engine, null, [] { return ScreenSize{640, 360}; });
    kit.camera("Camera", {0, 2, -5}, {0, 0, 0});
    kit.engine.step(1.0 / 60);
    EXPECT_EQ(render.lastFrame().particles.size(), 12u) << "the frame draws them";
}

// The order of the members matters: render is built from kit.engine and null, so both must be
// declared before it, and they outlive it because members are destroyed in reverse order.
struct LookFrame : ::testing::Test {
    SceneKit kit;
    NullRenderer null;
    RenderSystem render{kit.engine, null, [] { return ScreenSize{640, 360}; }};
    Camera* cam = kit.camera("Camera", {0, 2, -8}, {0, 0, 0});
    // Returns a reference to the render system's last frame, which the next call replaces. Copy
    // anything that has to be compared across frames.
    const RenderFrame& frame() {
        kit.engine.step(1.0 / 60);
        return render.lastFrame();
    }
    PointLight* lamp(const Vec3& at, bool nightOnly = true) {
        GameObject* o = kit.engine.createObject("Lamp");
        o->transform().setPosition(at);
        auto* l = o->addComponent<PointLight>();
        l->nightOnly = nightOnly;
        return l;
    }
};

TEST_F(LookFrame, ACarBodyDrawsItsBodyAndFourWheelsAndShinesAheadAtNight) {
    GameObject* car = kit.engine.createObject("Car");
    car->transform().setPosition({0, 0.7f, 0});
    car->addComponent<CarBodyMesh>()->style = 3;
    EXPECT_EQ(frame().items.size(), 5u);
    EXPECT_TRUE(frame().pointLights.empty()) << "no headlight beam by day";
    // The sky is read when a frame is gathered, so the change shows from the next frame() on.
    cam->sky = SkyMode::Night;
    const RenderFrame& f = frame();
    ASSERT_EQ(f.pointLights.size(), 1u);
    // The car stands at z = 0 and no body reaches past 2.4, so a light beyond 3 is clear of its
    // own bodywork.
    EXPECT_GT(f.pointLights[0].position.z, 3.0f) << "the beam lights the road ahead";
    // Item 0 is taken to be the body and the rest its wheels; a change in the order of drawing
    // would break this loop.
    for (std::size_t i = 1; i < f.items.size(); ++i)
        EXPECT_LT(f.items[i].worldCenter.y, 0.7f) << "wheels hang below the body";
}

TEST_F(LookFrame, AShowroomBodyStandsOnTheWheelsItIsGiven) {
    GameObject* car = kit.engine.createObject("Car");
    car->transform().setPosition({0, 1, 0});
    // The quarter turn swaps the car's length and width in the world, so hubs that were only
    // shifted by the car's position, and not rotated, would end up in the wrong place.
    car->transform().setRotation(Quat::euler(0, 90, 0));
    auto* body = car->addComponent<CarBodyMesh>();
    body->wheelHubs = {{-0.9f, -0.44f, 1.5f}, {0.9f, -0.44f, 1.5f}, {-0.9f, -0.44f, -1.5f}, {0.9f, -0.44f, -1.5f}};
    body->wheelRadius = 0.45f;
    body->wheelWidth = 0.35f;
    // These point into the last frame's items and hold only until frame() is called again, so they
    // are all read before the second call further down.
    std::vector<const DrawItem*> wheels;
    for (const DrawItem& item : frame().items)
        if (item.mesh == CarBodyMesh::wheelMesh()) wheels.push_back(&item);
    ASSERT_EQ(wheels.size(), body->wheelHubs.size());
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        Vec3 hub = car->transform().transformPoint(body->wheelHubs[i]);
        EXPECT_LT((wheels[i]->worldCenter - hub).length(), 1e-3f) << "wheel " << i;
        // A radius of 0.45 must give a scale of 0.9 in y, and the width goes into x: the shared
        // wheel mesh counts as one unit across, with its axle along x.
        EXPECT_NEAR(wheels[i]->scale.y, 2 * 0.45f, 1e-4f) << "wheel " << i << " of the given size";
        EXPECT_NEAR(wheels[i]->scale.x, 0.35f, 1e-4f) << "wheel " << i;
    }
    // Without hubs the wheels go where a car of the body's size has them.
    body->wheelHubs.clear();
    int drawn = 0;
    for (const DrawItem& item : frame().items)
        if (item.mesh == CarBodyMesh::wheelMesh()) {
            ++drawn;
            // wheelRadius is still 0.45 here, so a strictly smaller wheel shows that the field is
            // ignored once there are no hubs.
            EXPECT_LT(item.scale.y, 2 * 0.45f) << "the body's own wheel size";
        }
    EXPECT_EQ(drawn, 4);
}

TEST_F(LookFrame, LampsShineAtNightAndOnlyTheNearestAreKept) {
    lamp({0, 3, 0});
    lamp({2, 3, 0}, false);
    EXPECT_EQ(frame().pointLights.size(), 1u) << "by day only the lamp that shines always";
    cam->sky = SkyMode::Night;
    EXPECT_EQ(frame().pointLights.size(), 2u);
    // Adds lamps at z = 50, 60 and so on up to 160, making 14 in all. The six from 110 outwards
    // must be dropped, so the test holds only while kMaxPointLights is eight or fewer.
    for (int i = 0; i < 12; ++i) lamp({0, 3, 50.0f + 10.0f * static_cast<float>(i)});
    const RenderFrame& f = frame();
    ASSERT_EQ(f.pointLights.size(), RenderFrame::kMaxPointLights);
    EXPECT_LT(f.pointLights[0].position.z, 1.0f) << "the nearest come first";
    for (const auto& l : f.pointLights) EXPECT_LT(l.position.z, 110.0f) << "the farthest are dropped";
}

TEST_F(LookFrame, PropsDrawAndTheDiamondSpins) {
    GameObject* gem = kit.engine.createObject("Diamond");
    auto* prop = gem->addComponent<PropMesh>();
    prop->kind = PropKind::Diamond;
    GameObject* heli = kit.engine.createObject("Helicopter");
    heli->addComponent<PropMesh>()->kind = PropKind::Helicopter;
    const RenderFrame& a = frame();
    ASSERT_EQ(a.items.size(), 3u) << "diamond, helicopter body and rotor";
    // Copied by value, because the frames that follow replace the items that a refers to.
    Mat4 before = a.items[0].model;
    EXPECT_GT(a.items[0].shine, 1.0f) << "a diamond glints";
    for (int i = 0; i < 10; ++i) frame();
    Mat4 after = frame().items[0].model;
    // For a turn about the vertical axis this element follows the sine of the angle. Eleven steps
    // of a sixtieth of a second lie between the two matrices.
    EXPECT_GT(std::fabs(after.at(0, 2) - before.at(0, 2)), 0.05f) << "it turned about its axis";
}

TEST(FrameTimer_, ReportsMeanAndNinetyNinthPercentile) {
    struct Case {
        std::vector<double> ms;
        double mean, p99;
    } cases[] = {{{}, 0, 0}, {{10}, 10, 10}, {std::vector<double>(99, 10.0), 10, 10}};
    for (const Case& c : cases) {
        FrameTimeSummary s = FrameTimer::summarise(c.ms);
        EXPECT_DOUBLE_EQ(s.meanMs, c.mean);
        EXPECT_DOUBLE_EQ(s.p99Ms, c.p99);
    }
    // 200 frames of 10 ms with two slow ones: the slowest 1 % is the 99th percentile.
    FrameTimer t;
    // Times go in as seconds and come out in milliseconds, so 0.010 is reported as 10.
    for (int i = 0; i < 198; ++i) t.add(0.010);
    t.add(0.050);
    t.add(0.080);
    t.add(-1);  // ignored
    FrameTimeSummary s = t.total();
    EXPECT_EQ(s.frames, 200u);
    EXPECT_NEAR(s.p99Ms, 10.0, 1e-9) << "two of 200 frames are the slowest 1 %";
    EXPECT_NEAR(s.maxMs, 80.0, 1e-9);
    EXPECT_NEAR(s.meanMs, (198 * 10.0 + 130) / 200, 1e-9);
    t.add(0.090);
    // With 200 frames the percentile is the 198th in ascending order, still 10 ms. With 201 the
    // rank 198.99 rounds up to the 199th, which is the first slow frame, 50 ms.
    EXPECT_NEAR(t.total().p99Ms, 50.0, 1e-9) << "with three slow frames in 201 the percentile reaches them";
    // A new window counts from nothing, so the 201 earlier frames do not show in it.
    t.startWindow();
    t.add(0.020);
    EXPECT_EQ(t.window().frames, 1u);
    EXPECT_NEAR(t.windowSeconds(), 0.020, 1e-12);
    EXPECT_GT(peakMemoryMiB(), 1.0);
}

TEST(Mat4_, InverseUndoesAViewProjection) {
    Mat4 m = Mat4::perspective(60, 16.0f / 9, 0.3f, 1000) * Mat4::view({1, 2, 3}, Quat::euler(10, 40, 0));
    // A perspective matrix has a bottom row unlike that of a plain placement, so an inverse that
    // handles only rotation, scale and translation would fail here.
    Mat4 i = m.inverse() * m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(i.at(r, c), r == c ? 1.0f : 0.0f, 1e-4f);
    Mat4 o = Mat4::ortho(-2, 2, -1, 1, 0, 10);
    // This is the far upper right corner of the box. It must land on (1, 1, 1), which fixes depth
    // as growing along +z, with the far plane at 1.
    Vec4 p = o.transform({2, 1, 10, 1});
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);
    EXPECT_NEAR(p.z, 1, 1e-6);
}
