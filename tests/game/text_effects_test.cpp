// The text effects: the blend sweep, the wrap, turns and scales about each character's anchor,
// the list pool, and the effects on a real text mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/ui.hpp"
#include "game/effects/object_pool.hpp"
#include "game/effects/text_blend_animator.hpp"
#include "game/effects/text_blend_effects.hpp"
#include "game/effects/text_effects.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace game::TextEffect;
using namespace gametest;

namespace {

// `count` quads of 10 x 20 side by side from x = 0, baseline y = 0, in the text's order
// (top-left, top-right, bottom-right, bottom-right, bottom-left, top-left), z set to 1 so the
// effects' z = 0 shows.
std::vector<UIVertex> quads(int count) {
    std::vector<UIVertex> v;
    for (int k = 0; k < count; ++k) {
        float x0 = 10.0f * static_cast<float>(k), x1 = x0 + 10, y0 = 0, y1 = 20;
        UIVertex tl{{x0, y1, 1}, {0, 0}, Color::white()}, tr{{x1, y1, 1}, {1, 0}, Color::white()};
        UIVertex br{{x1, y0, 1}, {1, 1}, Color::white()}, bl{{x0, y0, 1}, {0, 1}, Color::white()};
        v.insert(v.end(), {tl, tr, br, br, bl, tl});
    }
    return v;
}

Vec2 centre(const std::vector<UIVertex>& v, int k) {
    const UIVertex* q = &v[static_cast<std::size_t>(k) * 6];
    return {(q[0].position.x + q[3].position.x) * 0.5f, (q[0].position.y + q[3].position.y) * 0.5f};
}

// Effects on an object with a 100 x 40 rect, pivot at its centre, beside a text.
// Stands in for a renderer: the engine then draws its frames, so the render phase runs in full.
struct DrawnFrames : EngineSystem {
    Engine& engine;
    explicit DrawnFrames(Engine& e) : engine(e) { engine.addSystem(this); }
    ~DrawnFrames() override { engine.removeSystem(this); }
    bool draws() const override { return true; }
};

struct Effects : ::testing::Test, GameFixture {
    GameObject* canvas = engine.createObject("Canvas");
    GameObject* label = engine.activeScene().createObject("Label", canvas);
    ui::Text* text = nullptr;
    Effects() {
        canvas->addComponent<ui::Canvas>();
        label->addComponent<ui::RectTransform>()->size = {100, 40};
        text = label->addComponent<ui::Text>();
    }
    template <class T>
    T* effect() { return label->addComponent<T>(); }
};

}  // namespace

TEST_F(Effects, TheBlendSweepsAcrossTheCharactersFirstOneFirst) {
    struct Case { float blend, interval; std::vector<float> expected; };  // per character: 0 from .. 1 to
    const Case cases[] = {
        {0.5f, 1, {1, 1, 0.5f, 0, 0}},   // S = 1.5
        {0, 2, {0, 0, 0, 0, 0}},
        {1, 2, {1, 1, 1, 1, 1}},
        {0.75f, 2, {1, 1, 1, 0.75f, 0.25f}},  // S = 2.5, a stretch of two characters
        // No interval: each character switches at once, never a non-number.
        {0, 0, {0, 0, 0, 0, 0}},
        {0.5f, 0, {1, 1, 0, 0, 0}},
        {1, 0, {1, 1, 1, 1, 1}},
        {0.5f, -3, {1, 1, 0, 0, 0}},
    };
    auto* e = effect<TextBlendPosition>();
    e->_fromDistance = {0, 0};
    e->_toDistance = {0, 8};  // within the rect: no wrap
    for (const Case& c : cases) {
        e->_blend = c.blend;
        e->_interval = c.interval;
        std::vector<UIVertex> v = quads(5);
        const std::vector<UIVertex> before = v;
        e->Modify(v);
        for (int k = 0; k < 5; ++k) {
            float moved = centre(v, k).y - centre(before, k).y;
            ASSERT_TRUE(std::isfinite(moved));
            EXPECT_NEAR(moved, 8 * c.expected[static_cast<std::size_t>(k)], 1e-4f)
                << "blend " << c.blend << ", interval " << c.interval << ", character " << k;
        }
    }
}

TEST_F(Effects, ACurveShapesTheBlend) {
    auto* e = effect<TextBlendScale>();
    e->_fromScale = {0, 0};
    e->_toScale = {1, 1};
    e->_interval = 1;
    e->_blend = 0.25f;
    e->_animationCurve.keys = {{0, 0, 0, 0}, {0.25f, 1, 0, 0}};  // reaches 1 at a quarter
    std::vector<UIVertex> v = quads(3);
    const std::vector<UIVertex> before = v;
    e->Modify(v);
    EXPECT_EQ(v[0].position.x, before[0].position.x) << "every character at `to` (scale 1)";
    EXPECT_EQ(v[13].position.x, before[13].position.x);
}

TEST_F(Effects, PositionsWrapIntoTheRect) {
    // The rect spans x -50..50 (pivot at the centre). Quads from x = 0: anchors at 5, 15, 25, ...
    auto* e = effect<TextPosition>();
    e->_distance = {100, 0};  // one full width: every anchor inside the rect comes back
    std::vector<UIVertex> v = quads(4);
    const std::vector<UIVertex> before = v;
    e->Modify(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].position.x, before[i].position.x, 1e-4f);
        EXPECT_NEAR(v[i].position.y, before[i].position.y, 1e-4f);
        EXPECT_EQ(v[i].position.z, 0);
        EXPECT_EQ(v[i].uv, before[i].uv) << "only positions change";
    }
    e->_distance = {40, -35};  // anchor x 15 -> 55: past the right edge, re-enters at -45
    v = before;
    e->Modify(v);
    EXPECT_NEAR(centre(v, 1).x, -45, 1e-4f);
    EXPECT_NEAR(centre(v, 0).x, 45, 1e-4f);  // 5 + 40 stays inside
    EXPECT_NEAR(centre(v, 0).y, 15, 1e-4f) << "y 10 - 35 = -25, below the bottom (-20): from the top";
}

TEST_F(Effects, TurnsAndScalesHappenAboutEachCharactersAnchor) {
    auto* r = effect<TextRotation>();
    r->_angle = 90;
    std::vector<UIVertex> v = quads(3);
    const std::vector<UIVertex> before = v;
    r->Modify(v);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(centre(v, k).x, centre(before, k).x, 1e-4f) << "the layout does not move";
        EXPECT_NEAR(centre(v, k).y, centre(before, k).y, 1e-4f);
        // Counter-clockwise: the top-left corner (-5, +10 from the centre) goes to (-10, -5).
        const UIVertex& tl = v[static_cast<std::size_t>(k) * 6];
        EXPECT_NEAR(tl.position.x - centre(v, k).x, -10, 1e-4f);
        EXPECT_NEAR(tl.position.y - centre(v, k).y, -5, 1e-4f);
    }

    auto* s = effect<TextScale>();
    v = before;
    s->Modify(v);  // (1, 1): positions stay, z becomes 0
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].position.x, before[i].position.x);
        EXPECT_EQ(v[i].position.y, before[i].position.y);
        EXPECT_EQ(v[i].position.z, 0);
    }
    s->_scale = {2, 0.5f};
    s->_alignment = AlignmentType::LowerLeft;
    v = before;
    s->Modify(v);
    EXPECT_NEAR(v[7].position.x, 30, 1e-4f) << "character 1's top-right: 10 + 2 x 10 from its lower-left";
    EXPECT_NEAR(v[7].position.y, 10, 1e-4f);
    s->_alignment = static_cast<AlignmentType>(99);  // outside the table: anchored at (0, 0)
    s->_scale = {0, 0};
    v = before;
    s->Modify(v);
    for (const UIVertex& x : v) EXPECT_EQ(x.position, (Vec3{0, 0, 0}));
}

TEST(ObjectPools, ReleasingTwiceKeepsOneCopyAndSaysSo) {
    ObjectPool<std::vector<int>> pool({}, [](std::vector<int>& l) { l.clear(); });
    std::vector<int>* a = pool.Get();
    std::vector<int>* b = pool.Get();
    a->push_back(7);
    EXPECT_EQ(pool.countAll(), 2);
    EXPECT_EQ(pool.countActive(), 2);
    pool.Release(a);
    EXPECT_TRUE(a->empty()) << "the release action ran";
    pool.Release(b);
    log::Capture logs;
    pool.Release(a);  // not on top any more: still caught
    pool.Release(b);
    EXPECT_EQ(logs.count(log::Level::Error), 2);
    EXPECT_TRUE(logs.contains("Internal error. Trying to destroy object that is already released to pool."));
    EXPECT_EQ(pool.countInactive(), 2);
    std::vector<int>* x = pool.Get();
    std::vector<int>* y = pool.Get();
    EXPECT_NE(x, y) << "two users never share an element";
    EXPECT_EQ(pool.countAll(), 2) << "idle elements are reused";
}

TEST_F(Effects, OnARealTextTheEffectRewritesEveryRebuildWithoutNewLists) {
    DrawnFrames drawn(engine);  // the render phase rebuilds changed meshes unread
    text->fontSize = 24;
    text->setText("STUNT LINE");
    auto* e = effect<TextBlendScale>();
    e->_fromScale = {0, 0};
    e->_toScale = {1, 1};
    e->_interval = 2;
    frames(1);
    const int chars = text->characterCount();
    ASSERT_EQ(text->mesh().size(), static_cast<std::size_t>(chars) * 6);
    for (std::size_t i = 0; i < text->mesh().size(); ++i)
        EXPECT_EQ(text->mesh()[i].position, text->mesh()[i - i % 6].position) << "blend 0: each character a point";

    const int pooled = ListPool<UIVertex>::pool().countAll();
    const int built = text->rebuildCount();
    frames(3);
    EXPECT_EQ(text->rebuildCount(), built) << "no change, no rebuild";
    e->_blend = 1;  // written directly: the effect notices on its next update
    frames(1);
    EXPECT_EQ(text->rebuildCount(), built + 1);
    EXPECT_GT(text->mesh()[1].position.x, text->mesh()[0].position.x) << "full size again";
    for (int i = 0; i < 20; ++i) {
        e->SetBlend(static_cast<float>(i % 2));
        (void)text->mesh();
    }
    EXPECT_EQ(ListPool<UIVertex>::pool().countAll(), pooled) << "every rebuild borrowed the same pooled list";
    EXPECT_EQ(ListPool<UIVertex>::pool().countActive(), 0);
}

TEST_F(Effects, TheAnimatorPlaysTheBlendOnceLoopingOrBackAndForth) {
    auto* a = label->addComponent<TextBlendAnimator>();
    a->duration = 2;
    a->delay = 1;
    struct Case { BlendPlayback mode; float at, blend; };
    const Case cases[] = {
        {BlendPlayback::Once, 0.5f, 0}, {BlendPlayback::Once, 2, 0.5f}, {BlendPlayback::Once, 9, 1},
        {BlendPlayback::Loop, 2, 0.5f}, {BlendPlayback::Loop, 3.5f, 0.25f},
        {BlendPlayback::PingPong, 4, 0.5f}, {BlendPlayback::PingPong, 4.5f, 0.25f},
    };
    for (const Case& c : cases) {
        a->playback = c.mode;
        EXPECT_NEAR(a->blendAt(c.at), c.blend, 1e-5f) << static_cast<int>(c.mode) << " at " << c.at;
    }
    // It drives the blend effects of its object in real time, so a paused game still animates.
    auto* e = effect<TextBlendRotation>();
    a->playback = BlendPlayback::Once;
    a->delay = 0;
    a->duration = 1;
    Time::setTimeScale(0);
    frames(30);
    EXPECT_NEAR(e->Blend(), 0.5f, 0.05f);
    // An effect added mid-play joins at the current blend; one removed is left alone.
    auto* later = effect<TextBlendScale>();
    eng::destroy(e);
    frames(6);
    EXPECT_NEAR(later->Blend(), 0.6f, 0.05f);
    Time::setTimeScale(1);
}
