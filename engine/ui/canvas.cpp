/*
 * Derives the canvas scale from the screen size, and from it the canvas size, centred rect and map
 * to pixels. The three agree: a corner at -size / 2 times the scale, plus half the screen, lands
 * on pixel 0.
 */
#include "engine/ui/canvas.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/screen.hpp"
#include "engine/ui/ui_system.hpp"

namespace eng::ui {

Vec2 Canvas::screenSize() { return Screen::size(); }
void Canvas::setScreenSize(Vec2 pixels) { Screen::setSize(pixels); }

float Canvas::currentScale() const {
    if (!scaleWithScreenSize) return std::isfinite(scaleFactor) && scaleFactor > 0 ? scaleFactor : 1.0f;
    Vec2 s = screenSize();
    Vec2 r = referenceResolution;
    if (!(r.x > 0) || !(r.y > 0) || !(s.x > 0) || !(s.y > 0)) return 1.0f;
    float m = clamp01(matchWidthOrHeight);
    // Blending logarithms lets opposite ratios cancel. A 2560 x 720 screen against 1280 x 720
    // gives logs 1 and 0, so a match of 0.5 scales by 2^0.5, about 1.41.
    float logW = std::log2(s.x / r.x);
    float logH = std::log2(s.y / r.y);
    return std::exp2(logW + (logH - logW) * m);
}

Vec2 Canvas::canvasSize() const {
    float k = currentScale();
    Vec2 s = screenSize();
    return {s.x / k, s.y / k};
}

Rect Canvas::rect() const {
    Vec2 size = canvasSize();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

Affine2 Canvas::toScreen() const {
    Vec2 s = screenSize();
    return Affine2::translate({s.x * 0.5f, s.y * 0.5f}) * Affine2::scale({currentScale(), currentScale()});
}

bool Canvas::isRoot() const {
    for (GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->getComponent<Canvas>()) return false;
    return true;
}

void Canvas::awake() { UiSystem::ensure(Engine::current()); }

}  // namespace eng::ui
