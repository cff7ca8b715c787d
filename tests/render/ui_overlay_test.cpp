// The overlay drawn from the UI module's canvases: which graphics take part, in what order, where
// on screen, and texts with their font's atlas.
#include <gtest/gtest.h>

#include "engine/ui/ui.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// Bases are built before members, so the engine exists when the system is given it, and the system
// goes before the renderer and the engine it draws for.
struct Overlay : ::testing::Test, SceneKit {
    NullRenderer renderer;
    RenderSystem system{engine, renderer, [] { return ScreenSize{1280, 720}; }};
    Overlay() {
        // Done before canvas() and image() add UI components; the screen state is shared between
        // tests, so it is reset as well.
        registerUiTypes();
        Screen::reset();
    }
    GameObject* canvas(const std::string& name, int sortOrder) {
        GameObject* o = engine.createObject(name);
        o->addComponent<ui::Canvas>()->sortOrder = sortOrder;
        return o;
    }
    // A filled image with its lower-left corner at `at` (pixels at 1280 x 720).
    ui::Image* image(GameObject* parent, const std::string& name, Vec2 at, Vec2 size, Color c) {
        GameObject* o = engine.activeScene().createObject(name, parent);
        auto* rt = o->addComponent<ui::RectTransform>();
        // Anchors and pivot all sit at the lower-left corner, so anchoredPosition is the plain
        // offset from the parent's lower-left corner, for nested images too.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->size = size;
        auto* img = o->addComponent<ui::Image>();
        img->color = c;
        return img;
    }
    const std::vector<UiBatch>& batches() { return system.lastFrame().ui.batches(); }
    void frame() { engine.step(1.0 / 60.0); }
};

// Smallest x and y over a run of vertices; six make one quad, so the defaults cover the first one.
// The run must lie inside the batch, since the index is not checked.
Vec2 lo(const UiBatch& b, size_t first = 0, size_t count = 6) {
    Vec2 m{1e9f, 1e9f};
    for (size_t i = first; i < first + count; ++i) {
        m.x = std::min(m.x, b.vertices[i].position.x);
        m.y = std::min(m.y, b.vertices[i].position.y);
    }
    return m;
}
// Counterpart of lo() for the upper-right corner; the start values lie far below the pixel
// positions used here, so the first vertex replaces them.
Vec2 hi(const UiBatch& b, size_t first = 0, size_t count = 6) {
    Vec2 m{-1e9f, -1e9f};
    for (size_t i = first; i < first + count; ++i) {
        m.x = std::max(m.x, b.vertices[i].position.x);
        m.y = std::max(m.y, b.vertices[i].position.y);
    }
    return m;
}

TEST_F(Overlay, ImagesDrawAtTheirScreenRectsRespectingTheFill) {
    GameObject* c = canvas("Hud", 0);
    ui::Image* bar = image(c, "Bar", {20, 600}, {200, 100}, {1, 1, 1, 1});
    bar->type = ui::ImageType::Filled;
    bar->fillMethod = ui::FillMethod::Horizontal;
    bar->setFillAmount(0.5f);
    frame();
    ASSERT_EQ(batches().size(), 1u);
    const UiBatch& b = batches()[0];
    EXPECT_EQ(b.atlas, nullptr) << "images are plain coloured quads";
    ASSERT_EQ(b.vertices.size(), 6u);
    EXPECT_EQ(lo(b), (Vec2{20, 600}));
    // 20 + 200 * 0.5 = 120 across; the height stays whole, 600 + 100 = 700.
    EXPECT_EQ(hi(b), (Vec2{120, 700})) << "half filled from the left";
}

TEST_F(Overlay, CanvasesBySortOrderGraphicsInHierarchyOrderShownOnesOnly) {
    // Created before the base canvas but with a higher sort order, so creation order alone would
    // give the wrong result.
    GameObject* top = canvas("Top", 5);
    GameObject* base = canvas("Base", 0);
    image(top, "OnTop", {0, 0}, {10, 10}, {1, 0, 0, 1});
    image(base, "First", {100, 0}, {10, 10}, {0, 1, 0, 1});
    ui::Image* parentImg = image(base, "Parent", {200, 0}, {10, 10}, {0, 0, 1, 1});
    // Offset zero from the parent image, so it too starts at x = 200 and gives the second 200 in
    // the list below.
    image(&parentImg->gameObject(), "Child", {0, 0}, {10, 10}, {0, 0, 1, 1});
    image(base, "Hidden", {300, 0}, {10, 10}, {1, 1, 1, 1})->gameObject().setActive(false);
    image(base, "Disabled", {400, 0}, {10, 10}, {1, 1, 1, 1})->setEnabled(false);
    image(base, "Clear", {500, 0}, {10, 10}, {1, 1, 1, 0});
    GameObject* loose = engine.createObject("NoCanvas");
    loose->addComponent<ui::Image>();
    GameObject* off = canvas("OffCanvas", 9);
    image(off, "UnderOff", {600, 0}, {10, 10}, {1, 1, 1, 1});
    off->getComponent<ui::Canvas>()->setEnabled(false);
    frame();
    ASSERT_EQ(batches().size(), 1u) << "plain quads in one batch";
    const UiBatch& b = batches()[0];
    ASSERT_EQ(b.vertices.size(), 4u * 6u);
    std::vector<float> xs;
    for (size_t q = 0; q < 4; ++q) xs.push_back(lo(b, q * 6).x);
    EXPECT_EQ(xs, (std::vector<float>{100, 200, 200, 0})) << "base canvas in order, child after parent, top canvas last";
    EXPECT_EQ(b.vertices[0].color, (Color{0, 1, 0, 1}));
}

TEST_F(Overlay, TextsDrawTheirGlyphQuadsWithTheFontsAtlas) {
    GameObject* c = canvas("Hud", 0);
    GameObject* o = engine.activeScene().createObject("Label", c);
    // With only its size set, the rect sits in the middle of the screen: 640 - 200 = 440 to 640 +
    // 200 = 840, the range checked below with a pixel to spare.
    o->addComponent<ui::RectTransform>()->size = {400, 100};
    auto* text = o->addComponent<ui::Text>();
    text->fontSize = 32;
    text->setText("Go!");
    frame();
    ASSERT_EQ(batches().size(), 1u);
    const UiBatch& b = batches()[0];
    ASSERT_TRUE(b.atlas);
    EXPECT_EQ(b.atlas->channels, 1);
    EXPECT_EQ(b.vertices.size(), 3u * 6u);
    const ui::FontAtlas& src = text->fontAsset()->atlas();
    EXPECT_EQ(b.atlas->width, src.width());
    EXPECT_EQ(b.atlas->pixels, src.pixels());
    for (const auto& v : b.vertices) {
        EXPECT_GE(v.position.x, 440 - 1);
        EXPECT_LE(v.position.x, 840 + 1);
    }

    // The id stands for one copy of the atlas: it holds while the font's pixels stay the same and
    // changes once new glyphs alter them.
    std::uint64_t first = b.atlas->id;
    frame();
    EXPECT_EQ(batches()[0].atlas->id, first) << "an unchanged atlas is not copied again";
    text->setText("Go! Zqxj");  // new glyphs grow the atlas
    frame();
    EXPECT_NE(batches()[0].atlas->id, first);
    EXPECT_EQ(batches()[0].atlas->pixels, text->fontAsset()->atlas().pixels());
}

}  // namespace

TEST_F(Overlay, TheKeyboardFocusGetsARingDrawnOverEverything) {
    GameObject* c = canvas("Menu", 0);
    ui::Image* play = image(c, "Play", {100, 100}, {200, 80}, {1, 0.6f, 0.2f, 1});
    auto* button = play->gameObject().addComponent<ui::Button>();
    frame();
    ASSERT_EQ(batches().size(), 1u);
    EXPECT_EQ(batches()[0].vertices.size(), 6u) << "no focus, no ring";

    ui::setFocus(button);
    frame();
    const UiBatch& b = batches()[0];
    ASSERT_EQ(b.vertices.size(), 5u * 6u) << "the button, then four bars around it";
    // The ring grows the button's rect by 3 + 4 = 7 on each side: 100 - 7 = 93, 300 + 7 = 307 and
    // 180 + 7 = 187. Vertex 6 is the first after the button's own quad.
    EXPECT_EQ(lo(b, 6, 24), (Vec2{93, 93}));    // 3 pixels clear of the button, 4 thick
    EXPECT_EQ(hi(b, 6, 24), (Vec2{307, 187}));
    // Focus lives outside the fixture, so it is dropped before the button goes.
    ui::clearFocus();
}
