/*
 * Applies one shared value to every whole character quad of the stream, each about its own anchor
 * and not about the middle of the text. Setters request a rebuild at once, while update compares
 * the fields with cached copies to catch direct writes; the rebuild then calls Modify, which reads
 * the current fields.
 */
#include "game/effects/text_effects.hpp"

#include "engine/core/registry.hpp"

namespace game::TextEffect {

void TextPosition::SetDistance(eng::Vec2 v) {
    _distance = v;
    SetVerticesDirty();
}

// The wrap is decided by the anchor and the whole quad shifts with it, so a character is never
// split at an edge. In a rect 100 wide with a central pivot, an anchor at 40 moved by 20 lands at
// -40, not 60. A zero distance still wraps an anchor that lies outside the rect.
void TextPosition::Modify(std::vector<UIVertex>& s) {
    const RectWrap wrap(rect());
    for (std::size_t k = 0; k + 6 <= s.size(); k += 6) moveQuad(&s[k], anchorOf(&s[k], _alignment), _distance, wrap);
}

void TextPosition::update() {
    refresh(_distance, _cacheDistance);
    // The alignment has no setter, so this comparison is what makes a change of it show.
    refresh(_alignment, _cacheAlignment);
}

void TextRotation::SetAngle(float v) {
    _angle = v;
    SetVerticesDirty();
}

// One angle for all quads lets rotateQuad reuse its last sine and cosine.
void TextRotation::Modify(std::vector<UIVertex>& s) {
    for (std::size_t k = 0; k + 6 <= s.size(); k += 6) rotateQuad(&s[k], anchorOf(&s[k], _alignment), _angle);
}

void TextRotation::update() {
    refresh(_angle, _cacheAngle);
    refresh(_alignment, _cacheAlignment);
}

void TextScale::SetScale(eng::Vec2 v) {
    _scale = v;
    SetVerticesDirty();
}

// A negative factor mirrors the character about its anchor on that axis.
void TextScale::Modify(std::vector<UIVertex>& s) {
    for (std::size_t k = 0; k + 6 <= s.size(); k += 6) scaleQuad(&s[k], anchorOf(&s[k], _alignment), _scale);
}

void TextScale::update() {
    refresh(_scale, _cacheScale);
    refresh(_alignment, _cacheAlignment);
}

void TextPosition::registerType() {
    eng::registerType<TextPosition>("TextPosition")
        .base<TextEffectBase>()
        .field("_distance", &TextPosition::_distance)
        .field("_alignment", &TextPosition::_alignment)
        .property<eng::Vec2>("Distance", [](const TextPosition& e) { return e.Distance(); },
                             [](TextPosition& e, eng::Vec2 v) { e.SetDistance(v); });
}

void TextRotation::registerType() {
    eng::registerType<TextRotation>("TextRotation")
        .base<TextEffectBase>()
        .field("_angle", &TextRotation::_angle)
        .field("_alignment", &TextRotation::_alignment)
        .property<float>("Angle", [](const TextRotation& e) { return e.Angle(); },
                         [](TextRotation& e, float v) { e.SetAngle(v); });
}

void TextScale::registerType() {
    eng::registerType<TextScale>("TextScale")
        .base<TextEffectBase>()
        .field("_scale", &TextScale::_scale)
        .field("_alignment", &TextScale::_alignment)
        .property<eng::Vec2>("Scale", [](const TextScale& e) { return e.Scale(); },
                             [](TextScale& e, eng::Vec2 v) { e.SetScale(v); });
}

}  // namespace game::TextEffect
