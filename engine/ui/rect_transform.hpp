#pragma once
// Where a UI element sits: a rectangle placed relative to its parent's rectangle by anchors, a
// pivot, an offset and a size, all in canvas units. Anchors are fractions of the parent rect;
// when anchorMin == anchorMax the element keeps its `size` and sits at `anchoredPosition` from
// that anchor point; when they differ it stretches with the parent and `size` is added to the
// anchored span (so size (0, 0) with anchors (0, 0)..(1, 1) fills the parent exactly).
//
// The object's Transform applies on top, about the pivot: local position (x, y) moves it, the
// rotation about z turns it and the local scale (x, y) scales it; the layout itself lives here,
// so the Transform stays at identity unless something animates it. An object under a canvas
// without a RectTransform fills its parent.
#include <array>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/geometry.hpp"

namespace eng {
class GameObject;
}

namespace eng::ui {

class Canvas;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 size{100, 100};  // beyond the anchored span (the whole size when the anchors meet)
    Vec2 pivot{0.5f, 0.5f};

    // The rect in the element's own space: the pivot is the origin. Canvas units.
    Rect rect() const;
    // Maps the element's own space to screen pixels.
    Affine2 localToScreen() const;
    // Screen pixels: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> worldCorners() const;
    // Axis-aligned bounds of the corners, in screen pixels.
    Rect screenRect() const;
    bool containsScreenPoint(Vec2 screenPixels) const;
    // The root canvas this element is laid out on (nullptr when there is none above it).
    Canvas* canvas() const;

    // Anchors at the parent's corners, no offset: fills the parent.
    void stretchToParent();
};

// An element's rect and its map to screen pixels.
struct UiFrame {
    Rect rect;
    Affine2 toScreen;
    Canvas* canvas = nullptr;  // the root canvas, if any
};
// The frame of any object: a root canvas's own frame, else laid out inside its parent's frame.
UiFrame frameOf(const GameObject& obj);
// The frame of `child` inside its parent's frame `parent`.
UiFrame childFrame(const UiFrame& parent, const GameObject& child);

}  // namespace eng::ui
