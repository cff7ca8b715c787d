#include "game/effects/text_effect_base.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"

namespace game::TextEffect {

using eng::Vec2;

namespace {
Vec2 xy(const UIVertex& v) { return {v.position.x, v.position.y}; }
Vec2 mid(const UIVertex& a, const UIVertex& b) { return (xy(a) + xy(b)) * 0.5f; }
void place(UIVertex& v, Vec2 p) { v.position = {p.x, p.y, 0}; }
}  // namespace

Vec2 anchorOf(const UIVertex* q, AlignmentType a) {
    switch (a) {
        case AlignmentType::UpperLeft: return xy(q[0]);
        case AlignmentType::UpperCenter: return mid(q[0], q[1]);
        case AlignmentType::UpperRight: return xy(q[1]);
        case AlignmentType::MiddleLeft: return mid(q[0], q[4]);
        case AlignmentType::MiddleCenter: return mid(q[0], q[3]);
        case AlignmentType::MiddleRight: return mid(q[1], q[3]);
        case AlignmentType::LowerLeft: return xy(q[4]);
        case AlignmentType::LowerCenter: return mid(q[3], q[4]);
        case AlignmentType::LowerRight: return xy(q[3]);
    }
    return {0, 0};
}

namespace {
// The remainder that keeps the sign of the dividend (fmod's), without fmod's cost.
float remainder(float a, float size) { return a - size * std::trunc(a / size); }
float wrapAxis(float p, float size, float pivotOffset) {
    if (!(size > 0)) return p;
    float x = p > 0 ? remainder(pivotOffset + p, size) : size + remainder(pivotOffset + (p - size), size);
    return x - pivotOffset;
}
}  // namespace

Vec2 wrapIntoRect(Vec2 moved, const eng::ui::Rect& r) {
    // The rect's origin is the pivot, so the pivot lies -x (-y) from its lower-left corner.
    return {wrapAxis(moved.x, r.width, -r.x), wrapAxis(moved.y, r.height, -r.y)};
}

void moveQuad(UIVertex* q, Vec2 anchor, Vec2 distance, const eng::ui::Rect& rect) {
    Vec2 to = wrapIntoRect(anchor + distance, rect);
    for (int i = 0; i < 6; ++i) place(q[i], to + (xy(q[i]) - anchor));
}

void rotateQuad(UIVertex* q, Vec2 anchor, float degrees) {
    // Most characters of a text share one angle (all of them for a fixed turn).
    thread_local float lastDegrees = 0, c = 1, s = 0;
    if (degrees != lastDegrees) {
        float r = degrees * 0.017453292f;
        c = std::cos(r);
        s = std::sin(r);
        lastDegrees = degrees;
    }
    for (int i = 0; i < 6; ++i) {
        Vec2 d = xy(q[i]) - anchor;
        place(q[i], anchor + Vec2{d.x * c - d.y * s, d.x * s + d.y * c});
    }
}

void scaleQuad(UIVertex* q, Vec2 anchor, Vec2 scale) {
    for (int i = 0; i < 6; ++i) {
        Vec2 d = xy(q[i]) - anchor;
        place(q[i], anchor + Vec2{scale.x * d.x, scale.y * d.y});
    }
}

eng::ui::Text* TextEffectBase::textGraphic() {
    if (!_textGraphic) _textGraphic = gameObject().getComponent<eng::ui::Text>();
    return _textGraphic.get();
}

eng::ui::Rect TextEffectBase::rect() {
    if (!_rectTransform) _rectTransform = gameObject().getComponent<eng::ui::RectTransform>();
    if (_rectTransform) return _rectTransform->rect();
    eng::ui::Text* t = textGraphic();
    return t ? t->rect() : eng::ui::Rect{};
}

void TextEffectBase::SetVerticesDirty() {
    if (eng::ui::Text* t = textGraphic()) t->markVerticesDirty();
}

void TextEffectBase::awake() {
    SetVerticesDirty();
    BeforAwake();
}

void TextEffectBase::modifyMesh(std::vector<UIVertex>& verts) {
    // The stream moves into a pooled list and back by swapping storage: no copy, no allocation.
    std::vector<UIVertex>* list = ListPool<UIVertex>::Get();
    list->swap(verts);
    Modify(*list);
    verts.clear();
    verts.swap(*list);
    ListPool<UIVertex>::Release(list);
}

void TextEffectBase::registerType() {
    eng::registerType<TextEffectBase>("TextEffectBase")
        .field("_textGraphic", &TextEffectBase::_textGraphic)
        .field("_rectTransform", &TextEffectBase::_rectTransform)
        .action("SetVerticesDirty", &TextEffectBase::SetVerticesDirty);
}

}  // namespace game::TextEffect
