/*
 * Keeps a raw number, limits it to the range and the whole-number rule each time it is read, and
 * writes the result into the fill and handle anchors. Presses and drags become a position along
 * the rect and pass through setNormalizedValue to setValue, the path that notifies.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"

namespace eng::ui {

float Slider::constrain(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_) {
        float r = static_cast<float>(roundHalfEven(v));
        float wlo = std::ceil(lo), whi = std::floor(hi);
        // Range 0.5..3.5 allows 1..3, so 3.5 rounds to 4 and comes back to 3. Range 0.2..0.8 gives
        // wlo 1 above whi 0, so 0.5 rounds to 0 and ends at 0.2.
        v = wlo <= whi ? std::clamp(r, wlo, whi) : std::clamp(r, lo, hi);  // no whole number in range: stay in it
    }
    return v;
}

void Slider::setMinValue(float v) {
    if (std::isfinite(v)) min_ = v;
    updateVisuals();
}
void Slider::setMaxValue(float v) {
    if (std::isfinite(v)) max_ = v;
    updateVisuals();
}
void Slider::setWholeNumbers(bool on) {
    whole_ = on;
    updateVisuals();
}

void Slider::setValue(float v) {
    float before = value();
    raw_ = constrain(v);
    updateVisuals();
    float now = value();
    // Compares constrained values, so asking for more while already at the end of the range
    // notifies nobody.
    if (now == before) return;
    // A binding may destroy this slider, so the handle is checked before valueChanged is touched.
    Ref<Slider> self(this);
    invokeBindings(onValueChanged, Value(now), "Slider '" + gameObject().path() + "' change");
    if (self) valueChanged.invoke(now);
}

void Slider::setValueWithoutNotify(float v) {
    // Stored unclamped: a 5 set while the maximum is 1 reads as 5 once the maximum becomes 10.
    raw_ = std::isnan(v) ? min_ : v;
    updateVisuals();
}

float Slider::normalizedValue() const {
    if (max_ == min_) return 0;
    // Also holds for a swapped range: from 10 to 0, value 7 gives -3 / -10 = 0.3.
    return clamp01((value() - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float n) { setValue(min_ + (max_ - min_) * clamp01(std::isnan(n) ? 0.0f : n)); }

void Slider::setFromPointer(Vec2 pos) {
    UiFrame f = frameOf(gameObject());
    Affine2 inv;
    if (!f.toScreen.inverse(inv)) return;
    Vec2 p = inv.apply(pos);
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    float length = horizontal ? f.rect.width : f.rect.height;
    if (length <= 0) return;
    float n = horizontal ? (p.x - f.rect.x) / length : (p.y - f.rect.y) / length;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
    setNormalizedValue(n);
}

void Slider::pressStarted(Vec2 pos) { setFromPointer(pos); }

void Slider::pointerMove(int pointerId, Vec2 pos) {
    if (holds(pointerId) && isInteractable()) setFromPointer(pos);
}

void Slider::onEnable() { updateVisuals(); }

void Slider::updateVisuals() {
    float n = normalizedValue();
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    auto along = [&](Vec2& v, float x) { (horizontal ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        along(fill->anchorMin, reversed ? 1 - n : 0.0f);
        along(fill->anchorMax, reversed ? 1.0f : n);
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = reversed ? 1 - n : n;
        along(handle->anchorMin, at);
        along(handle->anchorMax, at);
    }
}

}  // namespace eng::ui
