/*
 * Works out where an element lies by laying each rect out inside the one above it. frameOf()
 * climbs to the nearest root canvas, or to an object without a parent, and childFrame() turns each
 * parent frame into the child's on the way back down. The RectTransform queries all read that
 * result. Nothing is cached, so each query walks the chain again and sees the current anchors and
 * transforms.
 */
#include "engine/ui/rect_transform.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/ui/canvas.hpp"

namespace eng::ui {

namespace {
// A canvas that isn't a root yields nullptr here, so it is laid out like an ordinary element.
Canvas* rootCanvasOn(const GameObject& o) {
    Canvas* c = o.getComponent<Canvas>();
    return c && c->isRoot() ? c : nullptr;
}
}  // namespace

UiFrame childFrame(const UiFrame& parent, const GameObject& child) {
    const RectTransform* rt = child.getComponent<RectTransform>();
    Vec2 aMin = rt ? rt->anchorMin : Vec2{0, 0};
    Vec2 aMax = rt ? rt->anchorMax : Vec2{1, 1};
    Vec2 extra = rt ? rt->size : Vec2{0, 0};
    Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    Vec2 offset = rt ? rt->anchoredPosition : Vec2{0, 0};

    const Rect& p = parent.rect;
    Vec2 lo{p.x + p.width * aMin.x, p.y + p.height * aMin.y};
    Vec2 hi{p.x + p.width * aMax.x, p.y + p.height * aMax.y};
    // A negative `size` insets a stretched element, and the clamp stops it turning inside out: a
    // span of 100 with size -120 gives 0, not -20.
    Vec2 size{std::max(0.0f, hi.x - lo.x + extra.x), std::max(0.0f, hi.y - lo.y + extra.y)};
    // The pivot's place in the parent's space: a span from -50 to 50 with pivot 0.5 and offset 10
    // puts it at 10.
    Vec2 at{lo.x + (hi.x - lo.x) * pivot.x + offset.x, lo.y + (hi.y - lo.y) * pivot.y + offset.y};

    const Transform& t = child.transform();
    Vec3 lp = t.localPosition();
    Vec3 ls = t.localScale();
    float turn = t.localEulerAngles().z;
    // Applied right to left: scale, turn, then move. Moving last keeps the pivot's position from
    // being scaled or turned by the element's own transform.
    Affine2 local = Affine2::translate({at.x + lp.x, at.y + lp.y}) * Affine2::rotate(turn) * Affine2::scale({ls.x, ls.y});

    UiFrame f;
    // Shifts the rect so the pivot is the origin: width 100 with pivot 0.25 runs from -25 to 75.
    f.rect = {-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
    f.toScreen = parent.toScreen * local;
    f.canvas = parent.canvas;
    return f;
}

UiFrame frameOf(const GameObject& obj) {
    if (Canvas* c = rootCanvasOn(obj)) return {c->rect(), c->toScreen(), c};
    if (const GameObject* p = obj.parent()) return childFrame(frameOf(*p), obj);
    // With neither canvas nor parent, the object is laid out in an empty rect at the origin under
    // the identity map, and its canvas is nullptr.
    return childFrame(UiFrame{}, obj);
}

Rect RectTransform::rect() const { return frameOf(gameObject()).rect; }
Affine2 RectTransform::localToScreen() const { return frameOf(gameObject()).toScreen; }

std::array<Vec2, 4> RectTransform::worldCorners() const {
    UiFrame f = frameOf(gameObject());
    return corners(f.rect, f.toScreen);
}

Rect RectTransform::screenRect() const {
    auto c = worldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::containsScreenPoint(Vec2 pos) const {
    UiFrame f = frameOf(gameObject());
    Affine2 inv;
    // An element scaled to nothing has no way back from the screen, so it contains no point.
    if (!f.toScreen.inverse(inv)) return false;
    return f.rect.contains(inv.apply(pos));
}

Canvas* RectTransform::canvas() const { return frameOf(gameObject()).canvas; }

void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    size = {0, 0};
}

}  // namespace eng::ui
