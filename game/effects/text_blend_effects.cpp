/*
 * Gives each character its own share of one blend, so a text changes letter by letter. On a mesh
 * rebuild, Modify works out the sweep once for the whole stream, then for each quad gets a
 * progress, mixes the two end values by it and hands the result to the shared move, turn or scale.
 * Rebuilds are asked for by the setters at once, or by update when a field was written directly.
 */
#include "game/effects/text_blend_effects.hpp"

#include "engine/core/registry.hpp"

namespace game::TextEffect {

// Marks the vertices dirty even for an equal value, so a caller that sets it every frame should
// compare first.
void TextBlendEffect::SetBlend(float v) {
    _blend = v;
    SetVerticesDirty();
}

void TextBlendEffect::SetInterval(float v) {
    _interval = v;
    SetVerticesDirty();
}

// The fields are public and registered, so they can change without a setter; comparing with the
// cached copies catches that on the next update.
void TextBlendEffect::update() {
    refresh(_blend, _cacheBlend);
    refresh(_interval, _cacheInterval);
    refresh(_alignment, _cacheAlignment);
    refreshEnds();
}

// The position runs from -interval at 0, where no character has begun, to the last character's
// index at 1, where all are done. Five characters (30 vertices) with an interval of 2 give 6t - 2:
// -2 at the start, 1 halfway, 4 at the end.
TextBlendEffect::Sweep TextBlendEffect::sweep(std::size_t vertexCount) const {
    Sweep s;
    // The curve's result is not clamped: beyond 0 to 1 it just carries the sweep past the text, as
    // progress itself stays within 0 to 1.
    s.t = _animationCurve.empty() ? _blend : _animationCurve.Evaluate(_blend);
    s.characters = static_cast<float>(vertexCount) / 6.0f;
    s.interval = _interval > 0 ? _interval : 0;  // none: the sweep alone decides
    s.position = (s.interval + s.characters - 1) * s.t - s.interval;
    return s;
}

// With no interval and five characters the position is 4t. Halfway it is 2, so characters 0 and 1
// have switched and 2 has not, the test being strict. The last one could never pass that test at t
// = 1, hence the second condition.
float TextBlendEffect::progress(const Sweep& s, float n) {
    // The blend divides by the interval: with none, a character switches as the sweep passes
    // it, and the whole text shows `to` once the blend reaches 1.
    if (s.interval == 0) return (s.position > n || s.t >= 1) ? 1.0f : 0.0f;
    // At position 1 with an interval of 2, characters 0 and 1 are at 1, character 2 is at (1 + 2 -
    // 2) / 2 = 0.5, and 3 and 4 are at 0.
    if (s.position > n) return 1;
    if (s.position + s.interval < n) return 0;
    return (s.position + s.interval - n) / s.interval;
}

void TextBlendPosition::Modify(std::vector<UIVertex>& st) {
    const RectWrap wrap(rect());
    const Sweep s = sweep(st.size());
    float n = 0;
    // Whole quads only: an empty stream is never indexed, and leftover vertices stay as they are.
    // n keeps pace with k / 6.
    for (std::size_t k = 0; k + 6 <= st.size(); k += 6, n += 1)
        moveQuad(&st[k], anchorOf(&st[k], _alignment), blendValue(s, n, _fromDistance, _toDistance), wrap);
}

// Angles are mixed as plain numbers, not by the shortest way round, so 0 to 720 makes two full
// turns and is at 360 halfway.
void TextBlendRotation::Modify(std::vector<UIVertex>& st) {
    const Sweep s = sweep(st.size());
    float n = 0;
    for (std::size_t k = 0; k + 6 <= st.size(); k += 6, n += 1)
        rotateQuad(&st[k], anchorOf(&st[k], _alignment), blendValue(s, n, _fromAngle, _toAngle));
}

// Each axis is mixed separately. A scale of (0, 0), the default of both ends, collapses a
// character onto its anchor.
void TextBlendScale::Modify(std::vector<UIVertex>& st) {
    const Sweep s = sweep(st.size());
    float n = 0;
    for (std::size_t k = 0; k + 6 <= st.size(); k += 6, n += 1)
        scaleQuad(&st[k], anchorOf(&st[k], _alignment), blendValue(s, n, _fromScale, _toScale));
}

void TextBlendPosition::SetFromDistance(eng::Vec2 v) { _fromDistance = v; SetVerticesDirty(); }
void TextBlendPosition::SetToDistance(eng::Vec2 v) { _toDistance = v; SetVerticesDirty(); }
void TextBlendRotation::SetFromAngle(float v) { _fromAngle = v; SetVerticesDirty(); }
void TextBlendRotation::SetToAngle(float v) { _toAngle = v; SetVerticesDirty(); }
void TextBlendScale::SetFromScale(eng::Vec2 v) { _fromScale = v; SetVerticesDirty(); }
void TextBlendScale::SetToScale(eng::Vec2 v) { _toScale = v; SetVerticesDirty(); }

// Called from the base class's update, so a subclass with new end values must compare them here
// for direct writes to show.
void TextBlendPosition::refreshEnds() {
    refresh(_fromDistance, _cacheFromDistance);
    refresh(_toDistance, _cacheToDistance);
}
void TextBlendRotation::refreshEnds() {
    refresh(_fromAngle, _cacheFromAngle);
    refresh(_toAngle, _cacheToAngle);
}
void TextBlendScale::refreshEnds() {
    refresh(_fromScale, _cacheFromScale);
    refresh(_toScale, _cacheToScale);
}

// A write through a field waits for the next update to be noticed; one through a property runs the
// setter and marks the vertices at once.
void TextBlendEffect::registerType() {
    eng::registerType<TextBlendEffect>("TextBlendEffect")
        .base<TextEffectBase>()
        .field("_blend", &TextBlendEffect::_blend)
        .field("_interval", &TextBlendEffect::_interval)
        .field("_alignment", &TextBlendEffect::_alignment)
        .field("_animationCurve", &TextBlendEffect::_animationCurve)
        .property<float>("Blend", [](const TextBlendEffect& e) { return e.Blend(); },
                         [](TextBlendEffect& e, float v) { e.SetBlend(v); })
        .property<float>("Interval", [](const TextBlendEffect& e) { return e.Interval(); },
                         [](TextBlendEffect& e, float v) { e.SetInterval(v); });
}

// Only the two ends are registered here; blend, interval, alignment and curve come with the base
// type.
void TextBlendPosition::registerType() {
    eng::registerType<TextBlendPosition>("TextBlendPosition")
        .base<TextBlendEffect>()
        .field("_fromDistance", &TextBlendPosition::_fromDistance)
        .field("_toDistance", &TextBlendPosition::_toDistance)
        .property<eng::Vec2>("FromDistance", [](const TextBlendPosition& e) { return e.FromDistance(); },
                             [](TextBlendPosition& e, eng::Vec2 v) { e.SetFromDistance(v); })
        .property<eng::Vec2>("ToDistance", [](const TextBlendPosition& e) { return e.ToDistance(); },
                             [](TextBlendPosition& e, eng::Vec2 v) { e.SetToDistance(v); });
}

void TextBlendRotation::registerType() {
    eng::registerType<TextBlendRotation>("TextBlendRotation")
        .base<TextBlendEffect>()
        .field("_fromAngle", &TextBlendRotation::_fromAngle)
        .field("_toAngle", &TextBlendRotation::_toAngle)
        .property<float>("FromAngle", [](const TextBlendRotation& e) { return e.FromAngle(); },
                         [](TextBlendRotation& e, float v) { e.SetFromAngle(v); })
        .property<float>("ToAngle", [](const TextBlendRotation& e) { return e.ToAngle(); },
                         [](TextBlendRotation& e, float v) { e.SetToAngle(v); });
}

void TextBlendScale::registerType() {
    eng::registerType<TextBlendScale>("TextBlendScale")
        .base<TextBlendEffect>()
        .field("_fromScale", &TextBlendScale::_fromScale)
        .field("_toScale", &TextBlendScale::_toScale)
        .property<eng::Vec2>("FromScale", [](const TextBlendScale& e) { return e.FromScale(); },
                             [](TextBlendScale& e, eng::Vec2 v) { e.SetFromScale(v); })
        .property<eng::Vec2>("ToScale", [](const TextBlendScale& e) { return e.ToScale(); },
                             [](TextBlendScale& e, eng::Vec2 v) { e.SetToScale(v); });
}

}  // namespace game::TextEffect
