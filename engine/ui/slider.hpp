#pragma once
// A value between minValue and maxValue, shown by a fill and a handle and set by dragging along
// the slider's rect. Every change of value (by pointer or setValue) runs the onValueChanged
// bindings with the new value, then the `valueChanged` callbacks. The registered field "value"
// sets it without notifying (scene files, copies). The value is always read within the range,
// so the range and value may be set in any order.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/action_binding.hpp"
#include "engine/ui/event.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/selectable.hpp"

namespace eng::ui {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    SliderDirection direction = SliderDirection::LeftToRight;
    // Stretched along the direction up to the value (anchors set by the slider).
    Ref<RectTransform> fillRect;
    // Placed at the value along the direction.
    Ref<RectTransform> handleRect;
    std::vector<ActionBinding> onValueChanged;
    Event<float> valueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);

    float value() const { return constrain(raw_); }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void setNormalizedValue(float n);

    void pointerMove(int pointerId, Vec2 pos) override;
    void onEnable() override;

protected:
    void pressStarted(Vec2 pos) override;

private:
    float constrain(float v) const;
    void setFromPointer(Vec2 pos);
    void updateVisuals();
    float min_ = 0, max_ = 1;
    bool whole_ = false;
    float raw_ = 0;
};

}  // namespace eng::ui
