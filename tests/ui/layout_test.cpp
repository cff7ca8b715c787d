// Canvas scaling with the window, and rect layout: anchors, pivots, stretching, nesting and the
// Transform on top.
#include <gtest/gtest.h>

#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {
struct Layout : ::testing::Test, UiFixture {};

void expectNear(Vec2 a, Vec2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}
}  // namespace

TEST_F(Layout, CanvasScalesWithTheScreen) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    } cases[] = {
        {{1280, 720}, 0.5f, 1.0f},
        {{2560, 1440}, 0.5f, 2.0f},
        {{640, 360}, 0.0f, 0.5f},
        {{2560, 720}, 0.0f, 2.0f},   // by width
        {{2560, 720}, 1.0f, 1.0f},   // by height
        {{2560, 720}, 0.5f, 1.41421356f},  // geometric blend
    };
    Canvas* c = canvas()->getComponent<Canvas>();
    for (auto& k : cases) {
        SCOPED_TRACE(k.screen.x);
        Canvas::setScreenSize(k.screen);
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->currentScale(), k.scale, 1e-4f);
        Vec2 size = c->canvasSize();
        EXPECT_NEAR(size.x * k.scale, k.screen.x, 1e-2f);
        EXPECT_NEAR(size.y * k.scale, k.screen.y, 1e-2f);
    }
    c->scaleWithScreenSize = false;
    c->scaleFactor = 3;
    EXPECT_EQ(c->currentScale(), 3.0f);
    Canvas::setScreenSize({0, 100});  // refused, the size stays
    EXPECT_EQ(Canvas::screenSize(), (Vec2{2560, 720}));
}

TEST_F(Layout, AnchorsPivotsAndStretching) {
    GameObject* root = canvas();
    // A 200 x 100 box anchored to the lower-left corner, pivot at its own lower-left, 10 px in.
    GameObject* box = element(root, "Box", {10, 20}, {200, 100});
    auto* rt = box->getComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, 0};
    expectRect(rt->rect(), 0, 0, 200, 100);
    expectRect(rt->screenRect(), 10, 20, 200, 100);
    auto c = rt->worldCorners();
    expectNear(c[0], {10, 20});
    expectNear(c[1], {10, 120});
    expectNear(c[2], {210, 120});
    expectNear(c[3], {210, 20});

    // A child stretched over its parent with a 10-unit margin all round, pivot in the middle.
    GameObject* inner = element(box, "Inner", {0, 0}, {-20, -20});
    auto* irt = inner->getComponent<RectTransform>();
    irt->anchorMin = {0, 0};
    irt->anchorMax = {1, 1};
    expectRect(irt->rect(), -90, -40, 180, 80);
    expectRect(irt->screenRect(), 20, 30, 180, 80);
    EXPECT_TRUE(irt->containsScreenPoint({21, 31}));
    EXPECT_FALSE(irt->containsScreenPoint({15, 31}));
    EXPECT_EQ(irt->canvas(), root->getComponent<Canvas>());

    // Stretched elements follow the window; fixed-size ones keep their size in canvas units.
    irt->stretchToParent();
    rt->anchorMax = {1, 1};
    rt->size = {-20, -40};
    Canvas::setScreenSize({2560, 1440});  // scale 2
    expectRect(rt->screenRect(), 20, 40, 2520, 1360);
    expectRect(irt->screenRect(), 20, 40, 2520, 1360);
    GameObject* fixed = element(root, "Fixed", {0, 0}, {100, 50});
    expectRect(fixed->getComponent<RectTransform>()->screenRect(), 1180, 670, 200, 100);
}

TEST_F(Layout, TheTransformMovesTurnsAndScalesAboutThePivot) {
    GameObject* root = canvas();
    GameObject* box = element(root, "Box", {0, 0}, {100, 50});
    auto* rt = box->getComponent<RectTransform>();
    box->transform().setLocalPosition({30, -10, 0});
    expectRect(rt->screenRect(), 640 - 50 + 30, 360 - 25 - 10, 100, 50);
    box->transform().setLocalPosition({0, 0, 0});
    box->transform().setLocalScale({2, 2, 1});
    expectRect(rt->screenRect(), 540, 310, 200, 100);
    box->transform().setLocalScale({1, 1, 1});
    box->transform().setLocalEulerAngles({0, 0, 90});
    expectRect(rt->screenRect(), 615, 310, 50, 100);
    // Hit-testing follows the turn: the turned box is tall, not wide.
    EXPECT_TRUE(rt->containsScreenPoint({640, 400}));
    EXPECT_FALSE(rt->containsScreenPoint({680, 360}));
    // Squashed flat: nothing is inside.
    box->transform().setLocalScale({0, 1, 1});
    EXPECT_FALSE(rt->containsScreenPoint({640, 360}));
}

TEST_F(Layout, ObjectsWithoutARectFillTheirParent) {
    GameObject* root = canvas();
    GameObject* panel = element(root, "Panel", {0, 0}, {300, 200});
    GameObject* group = engine.activeScene().createObject("Group", panel);  // no RectTransform
    GameObject* leaf = element(group, "Leaf", {0, 0}, {10, 10});
    leaf->getComponent<RectTransform>()->anchorMin = {0, 0};
    leaf->getComponent<RectTransform>()->anchorMax = {0, 0};
    expectRect(leaf->getComponent<RectTransform>()->screenRect(), 640 - 150 - 5, 360 - 100 - 5, 10, 10);
    // Outside any canvas a rect still has its size, placed at the origin.
    GameObject* loose = engine.createObject("Loose");
    auto* lrt = loose->addComponent<RectTransform>();
    expectRect(lrt->rect(), -50, -50, 100, 100);
    EXPECT_EQ(lrt->canvas(), nullptr);
}
