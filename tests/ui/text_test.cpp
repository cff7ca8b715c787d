// Text meshes: quad order and count, layout, alignment, the mesh-modifier hook and when the mesh
// is rebuilt, the glyph atlas and broken fonts.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "engine/ui/utf8.hpp"
#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {

class Nudge : public Component, public MeshModifier {
public:
    Vec2 by{5, 0};
    int calls = 0;
    void modifyMesh(std::vector<UIVertex>& verts) override {
        ++calls;
        for (auto& v : verts) {
            v.position.x += by.x;
            v.position.y += by.y;
        }
    }
};

struct Bounds {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds inkBounds(const std::vector<UIVertex>& v) {
    Bounds b;
    for (auto& p : v) {
        b.x0 = std::min(b.x0, p.position.x);
        b.x1 = std::max(b.x1, p.position.x);
        b.y0 = std::min(b.y0, p.position.y);
        b.y1 = std::max(b.y1, p.position.y);
    }
    return b;
}

struct TextMesh : ::testing::Test, UiFixture {
    GameObject* root = nullptr;
    TextMesh() { root = canvas(); }
    Text* text(const std::string& s, Vec2 size = {400, 100}, float fontSize = 20) {
        GameObject* o = element(root, "Label", {0, 0}, size);
        auto* t = o->addComponent<Text>();
        t->fontSize = fontSize;
        t->setText(s);
        return t;
    }
};

}  // namespace

TEST_F(TextMesh, EachCharacterIsOneQuadInCornerOrder) {
    Text* t = text("Ab");
    t->color = {0.2f, 0.4f, 0.6f, 0.8f};
    const auto& v = t->mesh();
    ASSERT_EQ(v.size(), 12u);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const UIVertex* q = &v[static_cast<size_t>(6 * k)];
        // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left
        EXPECT_EQ(q[0].position.y, q[1].position.y);
        EXPECT_LT(q[0].position.x, q[1].position.x);
        EXPECT_EQ(q[1].position.x, q[2].position.x);
        EXPECT_GT(q[1].position.y, q[2].position.y);
        EXPECT_EQ(q[2], q[3]);
        EXPECT_EQ(q[4].position.y, q[2].position.y);
        EXPECT_EQ(q[4].position.x, q[0].position.x);
        EXPECT_EQ(q[5], q[0]);
        // Texture coordinates follow the corners (v grows downwards in the atlas).
        EXPECT_LT(q[0].uv.x, q[1].uv.x);
        EXPECT_LT(q[0].uv.y, q[4].uv.y);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(q[i].color, t->color);
            EXPECT_EQ(q[i].position.z, 0.0f);
        }
    }
    EXPECT_GT(v[6].position.x, v[0].position.x);  // the second letter is to the right
}

TEST_F(TextMesh, QuadCountFollowsCodePointsNotBytes) {
    struct Case {
        const char* text;
        int quads;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a b", 3},            // blanks get quads
        {"a\nb", 2},           // line breaks do not
        {"a\r\nb", 2},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 3},  // é € and an emoji
        {"\xFF" "a", 2},       // a stray byte is one replacement character
        {"\xE2\x82", 1},       // a truncated sequence too
        {"\t", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text* t = text(c.text);
        EXPECT_EQ(t->characterCount(), c.quads);
        EXPECT_EQ(t->mesh().size(), static_cast<size_t>(6 * c.quads));
    }
    // A blank's quad has no size and sits at its pen position, after the previous letter.
    const auto& v = text("a b")->mesh();
    for (int i = 7; i < 12; ++i) EXPECT_EQ(v[static_cast<size_t>(i)].position, v[6].position);
    EXPECT_GE(v[6].position.x, v[1].position.x);
    EXPECT_LT(v[6].position.x, v[12].position.x);
}

TEST_F(TextMesh, LinesBreakAtNewlinesAndWrapAtBlanks) {
    const auto& lines = text("ab\ncd")->mesh();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_NEAR(lines[12].position.x, lines[0].position.x, 2.0f);  // left-aligned: same start
    float lineStep = lines[0].position.y - lines[12].position.y;
    EXPECT_GT(lineStep, 18.0f);  // about one line height at 20 px
    EXPECT_LT(lineStep, 30.0f);

    Text* wrapped = text("aaaa bbbb", {70, 100});
    const auto& w = wrapped->mesh();
    ASSERT_EQ(w.size(), 54u);
    EXPECT_LT(w[5 * 6 + 4].position.y, w[4].position.y - 15.0f);  // "bbbb" moved down a line (bottoms)
    EXPECT_NEAR(w[5 * 6].position.x, w[0].position.x, 2.0f);  // and back to the left edge
    wrapped->horizontalOverflow = HorizontalOverflow::Overflow;
    const auto& o = wrapped->mesh();
    EXPECT_NEAR(o[5 * 6 + 4].position.y, o[4].position.y, 1.5f);  // one baseline

    // A word wider than the rect breaks between letters rather than running out of it.
    Text* longWord = text("mmmmmmmmmm", {60, 100});
    Bounds b = inkBounds(longWord->mesh());
    EXPECT_LE(b.x1, 30.5f);
}

TEST_F(TextMesh, AlignmentPlacesTheTextInsideItsRect) {
    // Rect 400 x 100 centred on the pivot: x in -200..200, y in -50..50.
    const TextAnchor all[] = {TextAnchor::UpperLeft,   TextAnchor::UpperCenter, TextAnchor::UpperRight,
                              TextAnchor::MiddleLeft,  TextAnchor::MiddleCenter, TextAnchor::MiddleRight,
                              TextAnchor::LowerLeft,   TextAnchor::LowerCenter, TextAnchor::LowerRight};
    for (TextAnchor a : all) {
        int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
        SCOPED_TRACE(static_cast<int>(a));
        Text* t = text("Hi");
        t->alignment = a;
        Bounds b = inkBounds(t->mesh());
        float expectX[] = {b.x0 + 200.0f, (b.x0 + b.x1) * 0.5f, b.x1 - 200.0f};  // gap to the edge or centre
        EXPECT_NEAR(expectX[column], 0.0f, 4.0f);
        if (row == 0) {
            EXPECT_LE(b.y1, 50.0f);
            EXPECT_GT(b.y1, 40.0f);
        }
        if (row == 1) {
            EXPECT_NEAR((b.y0 + b.y1) * 0.5f, 0.0f, 6.0f);
        }
        if (row == 2) {
            EXPECT_GE(b.y0, -50.0f);
            EXPECT_LT(b.y0, -35.0f);
        }
    }
}

TEST_F(TextMesh, ModifiersRewriteEveryRebuildAndRebuildsHappenOnlyOnChange) {
    Text* plain = text("Go");
    Text* t = text("Go");
    auto* nudge = t->gameObject().addComponent<Nudge>();
    const auto base = plain->mesh();
    const auto& v = t->mesh();
    ASSERT_EQ(v.size(), base.size());
    for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i].position.x, base[i].position.x + 5);
    EXPECT_EQ(t->rebuildCount(), 1);
    EXPECT_EQ(nudge->calls, 1);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    };
    const Step steps[] = {
        {"read again", [] {}, false},
        {"same text", [&] { t->setText("Go"); }, false},
        {"new text", [&] { t->setText("Stop"); }, true},
        {"text by name", [&] { ASSERT_TRUE(setField(*t, "text", Value("Start"))); }, true},
        {"font size", [&] { t->fontSize = 30; }, true},
        {"colour", [&] { t->color = Color{1, 0, 0, 1}; }, true},
        {"alignment", [&] { t->alignment = TextAnchor::LowerRight; }, true},
        {"rect size", [&] { t->gameObject().getComponent<RectTransform>()->size = {300, 80}; }, true},
        {"moved on screen only", [&] { t->gameObject().getComponent<RectTransform>()->anchoredPosition = {10, 10}; }, false},
        {"marked dirty", [&] { t->markVerticesDirty(); }, true},
        {"modifier disabled (still called)", [&] { nudge->setEnabled(false); t->markVerticesDirty(); }, true},
    };
    int rebuilds = 1;
    for (auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        t->mesh();
        rebuilds += s.rebuilds ? 1 : 0;
        EXPECT_EQ(t->rebuildCount(), rebuilds);
        EXPECT_EQ(nudge->calls, rebuilds);
    }

    // The frame's render phase rebuilds a dirty mesh without anyone reading it, once.
    t->markVerticesDirty();
    frames(1);
    EXPECT_EQ(nudge->calls, rebuilds + 1);
    EXPECT_FALSE(t->verticesDirty());
    frames(2);
    EXPECT_EQ(nudge->calls, rebuilds + 1);
    // Hidden texts wait until someone reads them.
    t->gameObject().setActive(false);
    t->setText("Hidden");
    frames(1);
    EXPECT_EQ(nudge->calls, rebuilds + 1);
}

TEST_F(TextMesh, GlyphsAreRasterisedIntoTheAtlas) {
    Text* t = text("A", {400, 100}, 40);
    const auto& v = t->mesh();
    ASSERT_EQ(v.size(), 6u);
    auto font = t->fontAsset();
    ASSERT_TRUE(font->valid()) << "DejaVu Sans missing: install fonts-dejavu-core";
    float height = v[0].position.y - v[4].position.y;
    EXPECT_GT(height, 20.0f);  // a capital is about three quarters of the em
    EXPECT_LT(height, 40.0f);
    const FontAtlas& atlas = font->atlas();
    int x0 = static_cast<int>(v[0].uv.x * atlas.width()), x1 = static_cast<int>(v[1].uv.x * atlas.width());
    int y0 = static_cast<int>(v[0].uv.y * atlas.height()), y1 = static_cast<int>(v[4].uv.y * atlas.height());
    int inked = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) inked += atlas.pixels()[static_cast<size_t>(y * atlas.width() + x)] > 128;
    EXPECT_GT(inked, 50);
    // The same glyph again reuses its place.
    auto revision = atlas.revision();
    text("A", {400, 100}, 40)->mesh();
    EXPECT_EQ(atlas.revision(), revision);
}

TEST_F(TextMesh, ABrokenFontIsReportedAndStillGivesOneQuadPerCharacter) {
    // Fonts are loaded once per process: fresh names keep a repeated run meaningful.
    static int run = 0;
    const std::string n = std::to_string(++run);
    std::string junk = ::testing::TempDir() + "/junk-font-" + n + ".ttf";
    {
        std::ofstream f(junk, std::ios::binary);
        f << "this is not a font, just forty-odd bytes of text";
    }
    for (const std::string& path : {"/nonexistent/nothing-" + n + ".ttf", junk}) {
        SCOPED_TRACE(path);
        log::Capture logs;
        Text* t = text("ok ");
        t->font = path;
        EXPECT_EQ(t->mesh().size(), 18u);
        EXPECT_FALSE(t->fontAsset()->valid());
        EXPECT_TRUE(logs.contains(path));
        EXPECT_EQ(logs.count(log::Level::Error), 1);
        Text* again = text("again");
        again->font = path;
        again->mesh();  // reported once per file
        EXPECT_EQ(logs.count(log::Level::Error), 1);
    }
    std::remove(junk.c_str());
}

TEST_F(TextMesh, AGrowingAtlasRebuildsTextsWhoseTextureCoordinatesMoved) {
    // The same file by another name: a font (and atlas) of its own, untouched by other tests.
    static std::string dots = "/.";
    dots += "/.";  // a new name on every run, so a repeated run starts from an empty atlas too
    const std::string& path = Font::defaultPath();
    const std::string own = path.substr(0, path.rfind('/')) + dots + path.substr(path.rfind('/'));
    Text* small = text("Q", {400, 100}, 17);
    small->font = own;
    auto font = small->fontAsset();
    ASSERT_TRUE(font->valid());
    const FontAtlas& atlas = font->atlas();
    float rowBefore = small->mesh()[0].uv.y * static_cast<float>(atlas.height());
    int heightBefore = atlas.height();
    int built = small->rebuildCount();
    // Many large letters fill the atlas until it has to grow.
    std::string many;
    for (char32_t c = 0x410; c < 0x450; ++c) many += encodeUtf8(std::u32string(1, c));  // Cyrillic
    Text* big = text(many, {4000, 4000}, 90);
    big->font = own;
    big->mesh();
    ASSERT_GT(atlas.height(), heightBefore);
    const auto& v = small->mesh();
    EXPECT_EQ(small->rebuildCount(), built + 1);
    EXPECT_FLOAT_EQ(v[0].uv.y * static_cast<float>(atlas.height()), rowBefore);  // same pixels, new scale
}

TEST_F(TextMesh, ABiggerWindowRasterisesSharperGlyphsOfTheSameCanvasSize) {
    Text* t = text("Ab", {400, 100}, 20);
    Bounds small = inkBounds(t->mesh());
    EXPECT_EQ(t->pixelSize(), 20) << "at the reference resolution a canvas unit is a pixel";
    Screen::setSize({2560, 1440});
    frames(1);
    EXPECT_EQ(t->pixelSize(), 40) << "twice the window: glyphs made at twice the pixels";
    Bounds big = inkBounds(t->mesh());
    EXPECT_NEAR(big.x1 - big.x0, small.x1 - small.x0, 1.5f) << "yet the text keeps its size on the canvas";
    EXPECT_NEAR(big.y1 - big.y0, small.y1 - small.y0, 1.5f);
    // Each glyph's texels now map one to one onto screen pixels: quad height in canvas units
    // times the scale equals its height in the atlas.
    const auto& v = t->mesh();
    const FontAtlas& atlas = t->fontAsset()->atlas();
    float quadPx = (v[0].position.y - v[4].position.y) * 2.0f;
    float atlasPx = (v[4].uv.y - v[0].uv.y) * static_cast<float>(atlas.height());
    EXPECT_NEAR(quadPx, atlasPx, 0.51f);
}
