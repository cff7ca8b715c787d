// A real window (under Xvfb in CTest): a small scene drawn with both GL dialects, read back
// from a screenshot and checked pixel by pixel; and the platform's event translation.
#include <gtest/gtest.h>

#define SDL_MAIN_HANDLED
#include <SDL.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cstdlib>
#include <filesystem>

#include "engine/platform/platform.hpp"
#include "engine/platform/sdl_platform.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/ui/ui.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// An unset or empty variable falls back to a folder under the build directory. The folder is made
// on demand, so callers can write to it at once.
std::string outDir() {
    const char* env = std::getenv("RENDER_TEST_OUT");
    std::string dir = env && *env ? env : std::string(STUNTLINE_BINARY_DIR) + "/render-test-out";
    std::filesystem::create_directories(dir);
    return dir;
}

// Skips without a display, except where CTest runs the test inside one on purpose.
#define REQUIRE_WINDOW()                                                                   \
    do {                                                                                   \
        if (!Platform::displayAvailable()) {                                               \
            if (std::getenv("RENDER_TEST_REQUIRE_DISPLAY"))                                \
                FAIL() << "a display was promised (RENDER_TEST_REQUIRE_DISPLAY) but none opens"; \
            GTEST_SKIP() << "no display; CTest runs this under xvfb-run";                  \
        }                                                                                  \
    } while (0)

// Ints rather than bytes, so the stream operator below prints numbers and not characters.
struct Rgb {
    int r, g, b;
};

// Four bytes a pixel, rows from the top down: the layout in which stbi_load, readPixels and
// captureCamera hand over their pixels here.
struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // x from the left, y from the bottom (screen pixels as the engine counts them).
    Rgb at(float x, float y) const {
        // Both coordinates are cut to whole pixels and held inside the picture, so a point outside
        // reads the nearest edge pixel. The row is flipped: with h = 720, y = 10 reads row 709.
        // The picture must hold at least one pixel, or the upper bounds would be -1.
        int ix = std::clamp(static_cast<int>(x), 0, w - 1);
        int iy = std::clamp(h - 1 - static_cast<int>(y), 0, h - 1);
        const unsigned char* p = &px[(static_cast<size_t>(iy) * static_cast<size_t>(w) + static_cast<size_t>(ix)) * 4];
        return {p[0], p[1], p[2]};
    }
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

class WindowRender : public ::testing::TestWithParam<bool> {};

TEST_P(WindowRender, DrawsALitSceneWithItsOverlayAndSavesIt) {
    REQUIRE_WINDOW();
    // Declared first so that it is destroyed last: the shared screen size is reset once the
    // window, the renderer and the engine are gone.
    struct ResetScreen { ~ResetScreen() { Screen::reset(); } } resetScreen;
    const bool preferGles = GetParam();
    SceneKit kit;
    WindowOptions opts;
    opts.title = "render test";
    opts.preferGles = preferGles;
    auto platform = Platform::create(opts, false);
    ASSERT_TRUE(platform->hasWindow());
    auto renderer = platform->createRenderer();
    auto* gl = dynamic_cast<GlRenderer*>(renderer.get());
    ASSERT_NE(gl, nullptr) << "a window with GL gets the GL back end";
    auto* sdl = dynamic_cast<SdlPlatform*>(platform.get());
    ASSERT_NE(sdl, nullptr);
    EXPECT_EQ(gl->gles(), sdl->gles());
    EXPECT_EQ(sdl->gles(), preferGles) << "this driver offers both; the preferred one is taken";
    const ScreenSize size = platform->drawableSize();
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);

    platform->attach(kit.engine);
    RenderSystem system(kit.engine, *renderer, [&] { return platform->drawableSize(); });

    Camera* cam = kit.camera("Camera", {0, 2.5f, -6}, {0, 0.3f, 0});
    kit.light({50, 30, 0});
    kit.mesh("Box", PrimitiveShape::Box, {0, 0.5f, 0}, {2, 2, 2}, {0.9f, 0.1f, 0.1f, 1});
    kit.mesh("Ground", PrimitiveShape::Plane, {0, -0.5f, 0}, {3, 1, 3}, {0.1f, 0.8f, 0.1f, 1});
    kit.mesh("Glass", PrimitiveShape::Sphere, {-2.4f, 0.3f, -1.5f}, {1.2f, 1.2f, 1.2f}, {0.1f, 0.2f, 1.0f, 0.5f});

    // Overlay from the UI module: a half-filled white bar at the top left and a black label at
    // the top middle; then, through the seam, a glyph quad whose atlas is opaque on its left half
    // only, at the top right.
    registerUiTypes();
    GameObject* hud = kit.engine.createObject("Hud");
    hud->addComponent<ui::Canvas>();
    GameObject* barObj = kit.engine.activeScene().createObject("Bar", hud);
    auto* barRect = barObj->addComponent<ui::RectTransform>();
    // Anchors and pivot in the top left corner make the offset run from there: the rect covers x
    // 20 to 220 and y 600 to 700 on the 720 high screen, and the half fill ends at x = 120.
    barRect->anchorMin = barRect->anchorMax = barRect->pivot = {0, 1};
    barRect->anchoredPosition = {20, -20};
    barRect->size = {200, 100};
    auto* bar = barObj->addComponent<ui::Image>();
    bar->type = ui::ImageType::Filled;
    bar->fillMethod = ui::FillMethod::Horizontal;
    bar->setFillAmount(0.5f);
    GameObject* labelObj = kit.engine.activeScene().createObject("Label", hud);
    auto* labelRect = labelObj->addComponent<ui::RectTransform>();
    // Hung from the middle of the top edge: 640 - 200 = 440 to 840 across and 600 to 700 up, the
    // area the ink count scans later.
    labelRect->anchorMin = labelRect->anchorMax = labelRect->pivot = {0.5f, 1};
    labelRect->anchoredPosition = {0, -20};
    labelRect->size = {400, 100};
    auto* label = labelObj->addComponent<ui::Text>();
    label->fontSize = 64;
    label->alignment = ui::TextAnchor::MiddleCenter;
    label->color = Color::black();
    label->setText("Hello");

    auto atlas = std::make_shared<UiAtlas>();
    atlas->width = 8;
    atlas->height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) atlas->pixels.push_back(x < 4 ? 255 : 0);
    ASSERT_TRUE(atlas->finish());
    std::shared_ptr<const UiAtlas> glyphs = atlas;
    const float top = static_cast<float>(size.height);
    UiOverlay overlay;
    // This source builds the canvases itself and adds its own shapes after them. It captures
    // locals by reference, so steps may only run while those are alive.
    system.setUiSource([&](UiDrawList& ui, ScreenSize) {
        overlay.build(kit.engine, ui);
        Color yellow{1, 1, 0, 1};
        // The quad covers x 1000 to 1200 and y 600 to 700. The second texture coordinate is 1 at
        // the bottom and 0 at the top, so the first atlas row shows uppermost; the two triangles
        // share the diagonal from a to c.
        UiVertex a{{1000, top - 120}, {0, 1}, yellow}, b{{1200, top - 120}, {1, 1}, yellow};
        UiVertex c{{1200, top - 20}, {1, 0}, yellow}, d{{1000, top - 20}, {0, 0}, yellow};
        UiVertex quad[6] = {a, b, c, a, c, d};
        ui.addTriangles(glyphs, quad, 6);
        // Drawn with the glyphs' atlas bound (plain rectangles join its run), yet after them.
        ui.addRect(1000, top - 120, 25, 100, Color{0, 0, 1, 1});
    });

    for (int i = 0; i < 3; ++i) kit.engine.step(1.0 / 60.0);
    EXPECT_EQ(renderer->stats().frames, 3);
    EXPECT_EQ(renderer->stats().drawCalls, 3 + 4) << "three meshes; bar, label, glyph and rectangle batches";

    const std::string path = outDir() + "/scene_" + gl->backendName() + ".png";
    // A picture left by an earlier run must not pass for a new one.
    std::filesystem::remove(path);
    ASSERT_TRUE(system.saveScreenshot(path)) << "after the swap too: the frame is kept offscreen";
    Image img;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which is the pixel step at() counts in.
    unsigned char* data = stbi_load(path.c_str(), &img.w, &img.h, &channels, 4);
    ASSERT_NE(data, nullptr) << "the screenshot is a readable PNG";
    img.px.assign(data, data + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 4);
    stbi_image_free(data);
    ASSERT_EQ(img.w, size.width);
    ASSERT_EQ(img.h, size.height);

    const float cx = static_cast<float>(size.width) / 2, cy = static_cast<float>(size.height) / 2;
    // The camera aims at height 0.3 on the box's axis, and the box spans -0.5 to 1.5, so the
    // middle pixel hits its front.
    Rgb centre = img.at(cx, cy);
    EXPECT_GT(centre.r, 120) << centre;
    EXPECT_GT(centre.r, centre.g + 60) << centre;
    EXPECT_GT(centre.r, centre.b + 60) << centre;
    Rgb bottom = img.at(cx, 10);
    EXPECT_GT(bottom.g, bottom.r + 40) << bottom;
    EXPECT_GT(bottom.g, bottom.b + 40) << bottom;
    // Row 520 lies below the label, whose area starts at 600, so no overlay is in the way.
    Rgb sky = img.at(cx, top - 200);
    EXPECT_NEAR(sky.r, 135, 3) << "the camera's clear colour shows above the horizon " << sky;
    EXPECT_NEAR(sky.b, 230, 3) << sky;

    // The light comes from above and behind the camera: the box top is brighter than its front.
    Vec3 topFace = cam->worldToScreenPoint({0, 1.5f, 0}, size.width, size.height);
    // Centre of the side facing the camera: the box is 2 deep, so that side lies at z = -1.
    // Projecting the points spares the test from knowing the camera's field of view.
    Vec3 frontFace = cam->worldToScreenPoint({0, 0.5f, -1}, size.width, size.height);
    Rgb lit = img.at(topFace.x, topFace.y), front = img.at(frontFace.x, frontFace.y);
    EXPECT_GT(lit.r, front.r + 15) << lit << " vs " << front;
    EXPECT_GT(front.r, front.g + 60) << front;

    Vec3 glass = cam->worldToScreenPoint({-2.4f, 0.3f, -1.5f}, size.width, size.height);
    Rgb g = img.at(glass.x, glass.y);
    EXPECT_GT(g.b, g.r + 40) << "the see-through sphere tints what is behind it " << g;
    EXPECT_GT(g.g, 60) << "and lets the ground show through " << g;

    // x = 70 is the middle of the filled half, 20 to 120, and x = 170 the middle of the empty one,
    // 120 to 220; both points sit at half height.
    Rgb barFilled = img.at(70, top - 70), barEmpty = img.at(170, top - 70);
    EXPECT_GT(std::min({barFilled.r, barFilled.g, barFilled.b}), 245) << barFilled;
    EXPECT_NEAR(barEmpty.r, 135, 3) << "past the fill amount the sky shows " << barEmpty;
    // Counts over the label's 400 x 100 = 40000 pixels. Softened letter edges match neither test,
    // so the two counts need not add up to the total, and the limits leave room for the exact
    // shape of the letters.
    int ink = 0, paper = 0;
    for (int y = static_cast<int>(top) - 120; y < static_cast<int>(top) - 20; ++y)
        for (int x = 440; x < 840; ++x) {
            Rgb p = img.at(static_cast<float>(x), static_cast<float>(y));
            ink += p.r < 40 && p.g < 40 && p.b < 40;
            paper += std::abs(p.b - 230) < 4;
        }
    EXPECT_GT(ink, 1500) << "the label's letters are drawn in black";
    EXPECT_GT(paper, 20000) << "with the sky between them";
    // The glyph is 200 wide and its atlas opaque on the left half, so 1050 is inside the opaque
    // part and 1150 inside the clear one.
    Rgb inked = img.at(1050, top - 70), blank = img.at(1150, top - 70);
    EXPECT_GT(inked.r, 245) << inked;
    EXPECT_GT(inked.g, 245) << inked;
    EXPECT_LT(inked.b, 10) << inked;
    EXPECT_NEAR(blank.b, 230, 3) << "where the atlas is empty the glyph is clear " << blank;
    Rgb covered = img.at(1010, top - 70);
    EXPECT_LT(covered.r, 10) << "the rectangle added after the glyph covers it " << covered;
    EXPECT_GT(covered.b, 245) << covered;

    // A picture of the camera alone at another size: the scene without the overlay.
    std::vector<std::uint8_t> pic;
    ASSERT_TRUE(system.captureCamera(*cam, 640, 360, pic));
    ASSERT_EQ(pic.size(), 640u * 360u * 4u);
    Image shot{640, 360, pic};
    // Half the window's size, so points halve as well: the filled bar's middle, 70 from the left
    // and 70 from the top, moves to 35 and 35.
    Rgb boxInShot = shot.at(320, 180), barInShot = shot.at(35, 360 - 35);
    EXPECT_GT(boxInShot.r, boxInShot.g + 60) << boxInShot;
    EXPECT_NEAR(barInShot.r, 135, 3) << "no UI in it " << barInShot;
    EXPECT_GT(gl->maxTargetSize(), 2048);
    EXPECT_FALSE(system.captureCamera(*cam, gl->maxTargetSize() + 1, 16, pic)) << "too big for a target: refused";

    // A mesh rewritten in place is drawn as it is now, from the same id.
    auto quad = std::make_shared<Mesh>();
    // A unit square at z = -2, centred on x = -2.5, y = 3, the point checked as left below. Its
    // normals face the camera, which stands at z = -6.
    quad->positions = {{-3, 2.5f, -2}, {-2, 2.5f, -2}, {-2, 3.5f, -2}, {-3, 3.5f, -2}};
    quad->normals.assign(4, Vec3{0, 0, -1});
    quad->indices = {0, 2, 1, 0, 3, 2};
    quad->finish();
    // The shape passed here gives way to the mesh. With the object at the origin and unscaled,
    // mesh coordinates are world coordinates.
    kit.mesh("Sheet", PrimitiveShape::Box, {0, 0, 0}, {1, 1, 1}, {1, 1, 0, 1})->setDynamicMesh(quad);
    // Draws the camera's view anew on each call and reads the pixel the world point falls on. The
    // limits allow for shading but shut out the sky, whose red is about 135.
    auto yellowAt = [&](const Vec3& world) {
        std::vector<std::uint8_t> px;
        EXPECT_TRUE(system.captureCamera(*cam, 640, 360, px));
        Vec3 sp = cam->worldToScreenPoint(world, 640, 360);
        Rgb c = Image{640, 360, px}.at(sp.x, sp.y);
        return c.r > 200 && c.g > 200 && c.b < 80;
    };
    kit.engine.step(1.0 / 60.0);
    const Vec3 left{-2.5f, 3, -2}, right{2.5f, 3, -2};
    EXPECT_TRUE(yellowAt(left));
    EXPECT_FALSE(yellowAt(right));
    // Moves the centre from -2.5 to 2.5. The component keeps the same mesh object, so the raised
    // version is the mark that its contents changed.
    for (Vec3& p : quad->positions) p.x += 5;
    ++quad->version;
    kit.engine.step(1.0 / 60.0);
    EXPECT_FALSE(yellowAt(left));
    EXPECT_TRUE(yellowAt(right));
}

// A window with the GL back end on a fresh engine, in the dialect asked for; the screen size
// is reset when it goes.
struct GlWindow {
    // Members go in reverse order: the renderer before the platform whose window it draws to, then
    // the engine, and the screen reset last.
    struct ResetScreen {
        ~ResetScreen() { Screen::reset(); }
    } resetScreen;
    SceneKit kit;
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Renderer> renderer;
    GlRenderer* gl = nullptr;

    ::testing::AssertionResult open(bool preferGles) {
        // Hands back a result instead of asserting, because a fatal assertion in a helper would
        // not stop the calling test; callers wrap it in ASSERT_TRUE before they use gl.
        WindowOptions opts;
        opts.preferGles = preferGles;
        platform = Platform::create(opts, false);
        if (!platform->hasWindow()) return ::testing::AssertionFailure() << "no window";
        renderer = platform->createRenderer();
        gl = dynamic_cast<GlRenderer*>(renderer.get());
        if (!gl) return ::testing::AssertionFailure() << "a window with GL gets the GL back end";
        platform->attach(kit.engine);
        return ::testing::AssertionSuccess();
    }
};

TEST_P(WindowRender, AGrowingFontHoldsOneTextureAndShowsItsNewestGlyphs) {
    REQUIRE_WINDOW();
    GlWindow win;
    ASSERT_TRUE(win.open(GetParam()));
    SceneKit& kit = win.kit;
    GlRenderer* gl = win.gl;
    auto& platform = win.platform;
    auto& renderer = win.renderer;
    RenderSystem system(kit.engine, *renderer, [&] { return platform->drawableSize(); });
    kit.camera("Camera", {0, 2, -6}, {0, 0, 0});

    // Each copy of one source's atlas is opaque on one half, alternating: what shows must be the
    // copy drawn this frame, whether its texture is new or taken over from an older copy.
    auto copy = [](bool leftHalf) {
        auto a = std::make_shared<UiAtlas>();
        a->width = a->height = 8;
        a->source = 77;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) a->pixels.push_back((x < 4) == leftHalf ? 255 : 0);
        EXPECT_TRUE(a->finish());
        return std::shared_ptr<const UiAtlas>(a);
    };
    std::vector<std::shared_ptr<const UiAtlas>> drawn;
    system.setUiSource([&](UiDrawList& ui, ScreenSize) {
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            // Quads are 200 wide and start 300 apart: the first covers x 100 to 300, the second
            // 400 to 600.
            const float x = 100 + 300 * static_cast<float>(i);
            Color white{1, 1, 1, 1};
            UiVertex a{{x, 100}, {0, 1}, white}, b{{x + 200, 100}, {1, 1}, white};
            UiVertex c{{x + 200, 300}, {1, 0}, white}, d{{x, 300}, {0, 0}, white};
            UiVertex quad[6] = {a, b, c, a, c, d};
            ui.addTriangles(drawn[i], quad, 6);
        }
    });
    // Reads back the frame just drawn; only near white counts as lit, so the clear parts of an
    // atlas, where the background shows, come out false.
    auto litAt = [&](float x, float y) {
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(gl->readPixels(px, w, h));
        Rgb c = Image{w, h, px}.at(x, y);
        return c.r > 245 && c.g > 245 && c.b > 245;
    };
    for (int frame = 0; frame < 4; ++frame) {
        // Even frames are opaque on the left, x 100 to 200, odd ones on the right, 200 to 300. A
        // stale texture would swap the answers at 150 and 250.
        const bool left = frame % 2 == 0;
        drawn = {copy(left)};
        kit.engine.step(1.0 / 60.0);
        EXPECT_EQ(litAt(150, 200), left) << "frame " << frame;
        EXPECT_EQ(litAt(250, 200), !left) << "frame " << frame;
        EXPECT_EQ(gl->uiTextureCount(), 1u) << "the older copy's texture was taken over";
    }
    // Two copies in one frame each keep their own texture.
    drawn = {copy(true), copy(false)};
    kit.engine.step(1.0 / 60.0);
    // The first copy is opaque at 100 to 200, the second at 500 to 600. Both are needed at once,
    // so neither may take over the other's texture.
    EXPECT_TRUE(litAt(150, 200));
    EXPECT_FALSE(litAt(250, 200));
    EXPECT_FALSE(litAt(450, 200));
    EXPECT_TRUE(litAt(550, 200));
    EXPECT_EQ(gl->uiTextureCount(), 2u);
}

TEST_P(WindowRender, OnlyShinyPartsCatchTheSun) {
    REQUIRE_WINDOW();
    GlWindow win;
    ASSERT_TRUE(win.open(GetParam()));
    SceneKit& kit = win.kit;
    GlRenderer* gl = win.gl;
    auto& renderer = win.renderer;
    // A fixed size, not the window's, keeps the projection and the 640 x 360 picture in step.
    RenderSystem system(kit.engine, *renderer, [&] { return ScreenSize{640, 360}; });
    Camera* cam = kit.camera("Camera", {0, 1, -6}, {0, 0, 0});
    kit.light({40, 20, 0});
    const Color grey{0.5f, 0.5f, 0.5f, 1};
    kit.mesh("Matte", PrimitiveShape::Sphere, {-1.5f, 0, 0}, {2, 2, 2}, grey);
    kit.mesh("Shiny", PrimitiveShape::Sphere, {1.5f, 0, 0}, {2, 2, 2}, grey);
    kit.engine.step(1.0 / 60.0);

    // A copy, so the shine can be edited without touching the system's own frame.
    RenderFrame frame = system.lastFrame();
    ASSERT_EQ(frame.items.size(), 2u);
    // World x tells the two spheres apart: the one at 1.5 gets a shine of 2.5, the one at -1.5
    // gets none.
    for (DrawItem& item : frame.items) item.shine = item.worldCenter.x > 0 ? 2.5f : 0.0f;
    std::vector<std::uint8_t> px;
    // Draws the edited copy directly, with no engine step in between that would build a new frame
    // without the edits.
    ASSERT_TRUE(gl->renderToImage(frame, px));
    Image img{640, 360, px};
    // The brightest pixel of each sphere's half of the picture.
    auto brightest = [&](const Vec3& centre) {
        const Vec3 c = cam->worldToScreenPoint(centre, 640, 360);
        // A pixel's score is its weakest channel, so only whitish light counts: (200, 90, 80)
        // scores 80. The search covers 120 x 120 pixels around the sphere's projected centre.
        int best = 0;
        for (int y = static_cast<int>(c.y) - 60; y < static_cast<int>(c.y) + 60; ++y)
            for (int x = static_cast<int>(c.x) - 60; x < static_cast<int>(c.x) + 60; ++x) {
                Rgb p = img.at(static_cast<float>(x), static_cast<float>(y));
                best = std::max(best, std::min({p.r, p.g, p.b}));
            }
        return best;
    };
    const int matte = brightest({-1.5f, 0, 0}), shiny = brightest({1.5f, 0, 0});
    EXPECT_GT(shiny, matte + 40) << "the highlight whitens the shiny sphere: " << shiny << " vs " << matte;
}

INSTANTIATE_TEST_SUITE_P(Dialects, WindowRender, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("gles3") : std::string("gl33"); });

// SDL events made by hand go straight to the platform's handle(), and its callbacks write what
// they receive to the log as text. Comparing the whole log checks the order and also that nothing
// extra was reported.
struct WindowEvents : ::testing::Test {
    std::unique_ptr<SdlPlatform> platform;
    std::vector<std::string> log;
    void TearDown() override { Screen::reset(); }  // the window published its size
    void SetUp() override {
        // A skip or failure here keeps the test body from running, so the tests use platform
        // without checking it.
        REQUIRE_WINDOW();
        WindowOptions opts;
        opts.width = 640;
        opts.height = 360;
        platform = SdlPlatform::open(opts);
        ASSERT_TRUE(platform);
        PlatformEvents& ev = platform->events();
        ev.onKey = [this](const std::string& k, bool down) { log.push_back("key " + k + (down ? " down" : " up")); };
        ev.onPointer = [this](int id, float x, float y, bool down) {
            log.push_back("pointer " + std::to_string(id) + " " + std::to_string(static_cast<int>(x)) + "," +
                          std::to_string(static_cast<int>(y)) + (down ? " down" : " up"));
        };
        ev.onMouseButton = [this](int b, bool down) { log.push_back("mouse " + std::to_string(b) + (down ? " down" : " up")); };
        ev.onQuit = [this] { log.push_back("quit"); };
        ev.onResize = [this](int w, int h) { log.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); };
    }
    void key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        platform->handle(e);
    }
    void mouse(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so motion and button events must each fill their own member.
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.button = button;
            e.button.x = x;
            e.button.y = y;
            e.button.which = which;
        }
        platform->handle(e);
    }
    // x and y are fractions of the window, 0 to 1, with y counted from the top, as SDL reports
    // touches.
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        platform->handle(e);
    }
};

TEST_F(WindowEvents, KeysAreLowerCaseNamesWithoutRepeats) {
    key(SDLK_SPACE, true);
    key(SDLK_SPACE, true, true);
    key(SDLK_SPACE, false);
    for (SDL_Keycode k : {SDLK_a, SDLK_LEFT, SDLK_ESCAPE, SDLK_RETURN, SDLK_LSHIFT}) key(k, true);
    EXPECT_EQ(log, (std::vector<std::string>{"key space down", "key space up", "key a down", "key left down",
                                             "key escape down", "key return down", "key left shift down"}));
}

TEST_F(WindowEvents, MouseAndFingersArePointersInPixelsFromTheBottomLeft) {
    const int h = platform->drawableSize().height;
    ASSERT_EQ(h, 360);
    // y is flipped: 360 - 20 = 340. The left button gives a mouse entry and then a pointer entry;
    // the right one gives only a mouse entry.
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    mouse(SDL_MOUSEMOTION, 0, 30, 40);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID);  // a touch in disguise
    EXPECT_EQ(log, (std::vector<std::string>{"mouse 0 down", "pointer 0 10,340 down", "pointer 0 30,320 down",
                                             "mouse 0 up", "pointer 0 30,320 up", "mouse 1 down"}));
    log.clear();
    // 0.5 * 640 = 320 and (1 - 0.25) * 360 = 270. Fingers are numbered from 1, since 0 is the
    // mouse pointer.
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 88, 0, 1);
    finger(SDL_FINGERUP, 77, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 99, 1, 0);     // takes the lowest free number again
    finger(SDL_FINGERMOTION, 55, 0, 0);   // never went down: ignored
    finger(SDL_FINGERMOTION, 88, 0.1f, 0.5f);
    EXPECT_EQ(log, (std::vector<std::string>{"pointer 1 320,270 down", "pointer 2 0,0 down", "pointer 1 320,270 up",
                                             "pointer 1 640,360 down", "pointer 2 64,180 down"}));
}

TEST_F(WindowEvents, QuitAndResizeAreReported) {
    EXPECT_FALSE(platform->quitRequested());
    SDL_Event e{};
    e.type = SDL_QUIT;
    platform->handle(e);
    EXPECT_TRUE(platform->quitRequested());
    EXPECT_EQ(log, (std::vector<std::string>{"quit"}));

    log.clear();
    SDL_SetWindowSize(platform->sdlWindow(), 800, 500);
    // The size change comes back from the display server as an event; keep pumping until it has.
    auto resized = [&] { return std::find(log.begin(), log.end(), "resize 800x500") != log.end(); };
    // The count ends the wait if the event never arrives.
    for (int i = 0; i < 100000 && !resized(); ++i) platform->pumpEvents();
    EXPECT_TRUE(resized());
    EXPECT_EQ(platform->drawableSize().width, 800);
}

TEST(WindowAccelerometer, ReadingsBecomeGravityInG) {
    // At rest the sensor reads the push against gravity, so the sign is turned and the value
    // divided by standard gravity: one g up along z becomes -1.
    const float faceUp[3] = {0, 0, SDL_STANDARD_GRAVITY};
    Vec3 g = gravityFromSdlAccelerometer(faceUp);
    EXPECT_NEAR(g.z, -1, 1e-6);
    const float upright[3] = {0, SDL_STANDARD_GRAVITY / 2, 0};
    EXPECT_NEAR(gravityFromSdlAccelerometer(upright).y, -0.5f, 1e-6);
}

}  // namespace
