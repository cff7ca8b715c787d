// What a frame draws, through the headless back end: the main camera, which cameras and meshes
// take part, their order, and the UI batches on top.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/render/resolution_controller.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// The defaults describe a plain active camera, so the table spells out just what differs. An empty
// tag stands for Untagged.
struct CamSpec {
    std::string tag;
    bool active = true;
    bool enabled = true;
    bool underInactiveParent = false;
};
struct MainCase {
    const char* what;
    std::vector<CamSpec> cameras;
    int expected;  // index into cameras, -1: none
};

class MainCamera : public ::testing::TestWithParam<MainCase> {};

TEST_P(MainCamera, IsTheFirstActiveTaggedOneElseTheFirstActive) {
    SceneKit kit;
    const MainCase& c = GetParam();
    // A camera under this parent stays active itself, yet must not count as active in the scene.
    GameObject* off = kit.engine.createObject("Off");
    off->setActive(false);
    std::vector<Camera*> cams;
    for (size_t i = 0; i < c.cameras.size(); ++i) {
        const CamSpec& s = c.cameras[i];
        Camera* cam = kit.camera("Cam" + std::to_string(i), {0, 0, -5}, {0, 0, 0}, s.underInactiveParent ? off : nullptr);
        cam->gameObject().setTag(s.tag.empty() ? "Untagged" : s.tag);
        cam->setEnabled(s.enabled);
        cam->gameObject().setActive(s.active);
        cams.push_back(cam);
    }
    // An index of -1 has to be caught before the cast, which would turn it into a huge size_t.
    Camera* expected = c.expected >= 0 ? cams[static_cast<size_t>(c.expected)] : nullptr;
    EXPECT_EQ(Camera::main(), expected) << c.what;
}

// The fields after the tag are active, enabled and underInactiveParent. So {"MainCamera", true,
// true, true} is switched on itself but sits under the inactive parent, and the untagged camera at
// index 1 wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainCamera,
    ::testing::Values(
        MainCase{"no camera", {}, -1},
        MainCase{"first active in hierarchy order", {{"", false}, {}, {}}, 1},
        MainCase{"tagged wins over earlier ones", {{}, {}, {"MainCamera"}}, 2},
        MainCase{"inactive tagged is passed over", {{"MainCamera", false}, {}, {}}, 1},
        MainCase{"disabled component on the tagged object", {{}, {"MainCamera", true, false}}, 0},
        MainCase{"tagged under an inactive parent", {{"MainCamera", true, true, true}, {}}, 1},
        MainCase{"only inactive or disabled cameras", {{"", false}, {"", true, false}}, -1},
        MainCase{"first of two tagged", {{}, {"MainCamera"}, {"MainCamera"}}, 1}));

// The order of members matters: system is built from renderer and a callback on screen, so both
// are declared before it. The callback reads screen when it is called, so a test resizes the
// window by assigning to it.
struct Frame : ::testing::Test, SceneKit {
    NullRenderer renderer;
    ScreenSize screen{800, 600};
    RenderSystem system{engine, renderer, [this] { return screen; }};
    void frame() { engine.step(1.0 / 60.0); }
};

// Five of the six meshes are left out at first, each for its own reason: visible off, component
// off, object off, parent off, and a custom mesh that cannot be built. The second half brings the
// last two back and adds a camera.
TEST_F(Frame, DrawsOnlyActiveEnabledVisibleRenderersForEveryCamera) {
    camera("Main", {0, 2, -8}, {0, 0, 0});
    mesh("Drawn", PrimitiveShape::Box, {}, Vec3::one(), Color::white());
    mesh("Hidden", PrimitiveShape::Sphere, {}, Vec3::one(), Color::white())->visible = false;
    mesh("Disabled", PrimitiveShape::Box, {}, Vec3::one(), Color::white())->setEnabled(false);
    mesh("Inactive", PrimitiveShape::Box, {}, Vec3::one(), Color::white())->gameObject().setActive(false);
    GameObject* parent = engine.createObject("Parent");
    auto* child = mesh("Child", PrimitiveShape::Box, {}, Vec3::one(), Color::white());
    child->gameObject().setParent(parent);
    parent->setActive(false);
    auto* broken = mesh("Broken", PrimitiveShape::Custom, {}, Vec3::one(), Color::white());
    {
        log::Capture cap;
        // Index 2 has no vertex, as just two are given, so the build fails. Drawing two frames
        // shows that the error is not logged again.
        broken->setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
        frame();
        EXPECT_TRUE(cap.contains("Broken")) << "a custom mesh that cannot be built is reported by object";
        frame();
        EXPECT_EQ(cap.count(log::Level::Error), 1) << "reported once, not every frame";
    }
    EXPECT_EQ(renderer.stats().drawCalls, 1);
    EXPECT_EQ(system.lastFrame().items.at(0).renderer->gameObject().name(), "Drawn");

    parent->setActive(true);
    broken->setMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    camera("Mirror", {0, 2, 8}, {0, 0, 0})->viewport = {0.7f, 0.7f, 0.3f, 0.3f};
    frame();
    EXPECT_EQ(renderer.stats().cameras, 2);
    // Drawn, Child and Broken, once for each of the two cameras. drawCalls covers the latest
    // frame, while totalDrawCalls adds up the three frames: 1 + 1 + 6 = 8.
    EXPECT_EQ(renderer.stats().drawCalls, 3 * 2);
    EXPECT_EQ(renderer.stats().frames, 3);
    EXPECT_EQ(renderer.stats().totalDrawCalls, 1 + 1 + 6);
}

// Lower depth draws first: B at -1, then A and C at 2 in hierarchy order. The camera whose
// viewport has no width gets no view.
TEST_F(Frame, CamerasDrawByDepthIntoTheirViewports) {
    Camera* a = camera("A", {0, 0, -5}, {0, 0, 0});
    Camera* b = camera("B", {0, 0, -5}, {0, 0, 0});
    Camera* c = camera("C", {0, 0, -5}, {0, 0, 0});
    Camera* none = camera("ZeroArea", {0, 0, -5}, {0, 0, 0});
    a->depth = 2;
    b->depth = -1;
    c->depth = 2;  // ties keep hierarchy order
    // As fractions of 800 x 600, this gives x 400, width 400 and height 150.
    c->viewport = {0.5f, 0, 0.5f, 0.25f};
    none->viewport = {0.2f, 0.2f, 0, 0.5f};
    frame();
    const auto& views = system.lastFrame().views;
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[0].camera, b);
    EXPECT_EQ(views[1].camera, a);
    EXPECT_EQ(views[2].camera, c);
    EXPECT_EQ((std::vector<int>{views[2].x, views[2].y, views[2].width, views[2].height}),
              (std::vector<int>{400, 0, 400, 150}));
    EXPECT_EQ(views[1].width, 800);

    screen = {0, 0};  // minimised: nothing to draw into
    frame();
    EXPECT_TRUE(system.lastFrame().views.empty());
}

// The first light is inactive, so sun is used. The light named later is not pitched, so a
// direction.y of -1 could not have come from it.
TEST_F(Frame, FirstActiveLightLightsTheScene) {
    camera("Main", {0, 0, -5}, {0, 0, 0});
    Light* off = light({90, 0, 0});
    off->gameObject().setActive(false);
    Light* sun = light({90, 0, 0});
    sun->color = {1, 0.5f, 0};
    sun->intensity = 2;
    Light* later = light({0, 0, 0});
    frame();
    const LightState& l = system.lastFrame().light;
    EXPECT_TRUE(l.directional);
    EXPECT_NEAR(l.direction.y, -1, 1e-5) << "pitched down 90 degrees, the light travels down";
    // Colour is multiplied by intensity: 1 x 2 = 2 here and 0.5 x 2 = 1 for the next channel.
    EXPECT_NEAR(l.color.x, 2, 1e-6);
    EXPECT_NEAR(l.color.y, 1, 1e-6);
    sun->gameObject().setActive(false);
    // This one must go too, or it would take over as the first active light.
    later->setEnabled(false);
    frame();
    EXPECT_FALSE(system.lastFrame().light.directional);
    EXPECT_EQ(system.lastFrame().light.ambient, (Vec3{1, 1, 1})) << "no light: colours show unshaded";
}

// The source is called during the frame with the current screen size. The two rectangles differ in
// colour, so a change of colour must not split a batch.
TEST_F(Frame, UiSourceFillsTheOverlayAtTheScreenSize) {
    ScreenSize seen;
    system.setUiSource([&](UiDrawList& ui, ScreenSize s) {
        seen = s;
        ui.addRect(0, 0, 10, 10, Color::white());
        ui.addRect(20, 0, 10, 10, Color::black());
    });
    frame();
    EXPECT_EQ(seen.width, 800);
    EXPECT_EQ(renderer.stats().uiBatches, 1) << "plain rectangles share a batch";
    EXPECT_EQ(renderer.stats().drawCalls, 1) << "no camera: only the overlay";
}

TEST(NullRenderer_, ScreenshotIsRefusedWithALogLine) {
    NullRenderer r;
    log::Capture cap;
    EXPECT_FALSE(r.saveScreenshot("/tmp/never.png"));
    EXPECT_TRUE(cap.contains("headless"));
}

}  // namespace

// The second argument says whether the renderer is a software one, the third gives the core count.
// The checks move from the renderer's own choices to settings that override them.
TEST(RenderChoices, ASoftwareRasteriserShadesFewerPixelsAndAGpuKeepsTheFullLook) {
    const RenderChoices gpu = chooseRenderSettings(RenderOptions{}, false);
    EXPECT_EQ(gpu.antialiasing, Antialiasing::Msaa);
    EXPECT_EQ(gpu.renderScale, 1.0f);
    EXPECT_EQ(gpu.shadowMapSize, 1024);
    EXPECT_FALSE(gpu.dynamicScale);
    const RenderChoices cpu = chooseRenderSettings(RenderOptions{}, true);
    EXPECT_EQ(cpu.antialiasing, Antialiasing::None);
    EXPECT_LT(cpu.renderScale, 1.0f);
    EXPECT_GE(cpu.renderScale, 0.5f);
    EXPECT_LT(cpu.shadowMapSize, 1024);
    // Left to the renderer, a software one starts lower on fewer cores and steers from there.
    const RenderChoices two = chooseRenderSettings(RenderOptions{}, true, 2);
    const RenderChoices many = chooseRenderSettings(RenderOptions{}, true, 16);
    EXPECT_LT(two.renderScale, many.renderScale);
    for (const RenderChoices& c : {two, many}) {
        EXPECT_TRUE(c.dynamicScale);
        EXPECT_GE(c.renderScale, c.minScale);
        EXPECT_LE(c.renderScale, c.maxScale);
        EXPECT_GE(c.minScale, 0.5f);
    }

    // The settings win over the renderer's choice, within bounds.
    RenderOptions asked;
    asked.renderScale = 1;
    asked.shadowMapSize = 1024;
    asked.antialiasing = Antialiasing::Fxaa;
    const RenderChoices full = chooseRenderSettings(asked, true, 2);
    EXPECT_EQ(full.antialiasing, Antialiasing::Fxaa);
    EXPECT_EQ(full.renderScale, 1.0f);
    EXPECT_FALSE(full.dynamicScale) << "a scale given is kept, so pictures are the same every run";
    EXPECT_EQ(full.shadowMapSize, 1024);
    // Below the floor: 0.1 is raised to 0.5, on a GPU as well.
    asked.renderScale = 0.1f;
    asked.antialiasing = Antialiasing::None;
    EXPECT_EQ(chooseRenderSettings(asked, false).renderScale, 0.5f);
    // Multisampling resolves at the window's size, so it draws the 3D view at full resolution.
    asked.antialiasing = Antialiasing::Msaa;
    // The scale asked for is still 0.1 here, so Msaa overrides even an explicit scale.
    EXPECT_EQ(chooseRenderSettings(asked, true).renderScale, 1.0f);
}

// In the table, 2 to 8 cores get half as many threads again, rounded down: 3 cores give 4. A
// result of 0 leaves the driver's count alone, as for 1 core or for 9 and more.
TEST(RenderChoices, FewCoresGetMoreRasterThreadsThanCoresAndManyKeepTheDriversCount) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 3}, {3, 4}, {4, 6}, {8, 12}, {9, 0}, {64, 0}};
    for (auto [cores, threads] : cases) EXPECT_EQ(softwareRasterThreads(cores), threads) << cores << " cores";
}

// A closed loop: each frame time is worked out from the scale the controller last returned, then
// fed back in. The budget is about 16.7 ms.
TEST(ResolutionController, HoldsTheBudgetByScaleAndSettles) {
    const float budget = 1.0f / 60;
    // Frame time of a frame shaded at scale s: a fixed part and one that goes with the pixels.
    auto frameAt = [](float s, float fixed, float perPixel) { return fixed + perPixel * s * s; };
    struct Case {
        const char* what;
        // In the first case a frame at scale 0.75 takes 4 + 30 x 0.5625 = 20.9 ms, which is too
        // long. It fits from about 0.65 down, so the upper limit of 0.62 asks for some room to
        // spare. In the third case even 0.5 costs 37.5 ms, so the floor is the best it can do.
        float fixed, perPixel, start;
        float lowest, highest;  // where it must settle
    } cases[] = {
        {"too slow at the start: comes down until it fits", 0.004f, 0.030f, 0.75f, 0.5f, 0.62f},
        {"fast machine: climbs to the top", 0.002f, 0.008f, 0.5f, 0.75f, 0.75f},
        {"hopeless: rests at the floor, never below", 0.030f, 0.030f, 0.75f, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        ResolutionController rc(0.5f, 0.75f, c.start, budget);
        float s = rc.scale();
        for (int i = 0; i < 600; ++i) s = rc.update(frameAt(s, c.fixed, c.perPixel));
        EXPECT_GE(s, c.lowest) << c.what;
        EXPECT_LE(s, c.highest) << c.what;
        // Settled: no more changes once it has found its scale.
        int changes = 0;
        for (int i = 0; i < 300; ++i) {
            float next = rc.update(frameAt(s, c.fixed, c.perPixel));
            changes += next != s;
            s = next;
        }
        EXPECT_EQ(changes, 0) << c.what;
        // Picks out the first case, the one that starts over budget and can be brought under it.
        if (c.perPixel > 0.02f && c.fixed < 0.01f) {
            EXPECT_LE(frameAt(s, c.fixed, c.perPixel), budget) << c.what;
        }
    }
}

TEST(ResolutionController, IgnoresNonsenseAndOneHitchDoesNotCrushTheView) {
    ResolutionController rc(0.5f, 0.75f, 0.75f, 1.0f / 60);
    // Unusable times must leave the scale at its start value. NaN needs its own entry because
    // ordinary comparisons with it are false.
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) EXPECT_EQ(rc.update(bad), 0.75f);
    // One 2-second stall (loading) among steady fast frames moves the scale by a step at most.
    rc.update(2.0f);
    float s = 0.75f;
    for (int i = 0; i < 9; ++i) s = rc.update(0.008f);
    EXPECT_GE(s, 0.75f - 2 * ResolutionController::kStep);
    // Scales are whole steps.
    float steps = s / ResolutionController::kStep;
    // Compared with a tolerance, since dividing floats need not give an exact whole number.
    EXPECT_NEAR(steps, std::round(steps), 1e-3f);
}
