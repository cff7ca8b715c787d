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
// Toward zero, inline: floats from 2^23 up are whole already (and would not fit an int).
float truncated(float q) { return std::fabs(q) < 8388608.0f ? static_cast<float>(static_cast<int>(q)) : q; }

// The remainder that keeps the sign of the dividend (fmod's), without fmod's cost.
float wrapAxis(float p, float size, float inv, float pivotOffset) {
    if (!(size > 0)) return p;
    auto rem = [&](float a) { return a - size * truncated(a * inv); };
    float x = p > 0 ? rem(pivotOffset + p) : size + rem(pivotOffset + (p - size));
    return x - pivotOffset;
}
}  // namespace

// The rect's origin is the pivot, so the pivot lies -x (-y) from its lower-left corner.
RectWrap::RectWrap(const eng::ui::Rect& r)
    : width(r.width), height(r.height), pivotX(-r.x), pivotY(-r.y),
      invWidth(r.width > 0 ? 1 / r.width : 0), invHeight(r.height > 0 ? 1 / r.height : 0) {}

Vec2 RectWrap::operator()(Vec2 m) const {
    return {wrapAxis(m.x, width, invWidth, pivotX), wrapAxis(m.y, height, invHeight, pivotY)};
}

void moveQuad(UIVertex* q, Vec2 anchor, Vec2 distance, const RectWrap& wrap) {
    const Vec2 shift = wrap(anchor + distance) - anchor;
    for (int i = 0; i < 6; ++i) place(q[i], xy(q[i]) + shift);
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
