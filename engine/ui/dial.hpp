#pragma once
// A round meter (rev counter, speedometer, boost gauge): an arc track, the arc filled up to the
// value, and a needle, inside the element's rect. The arc runs clockwise from startAngle to
// endAngle (degrees, 0 pointing right, 90 up); the colour paints the fill and the needle.
#include "engine/ui/graphic.hpp"

namespace eng::ui {

class Dial : public Graphic {
public:
    float minValue = 0;
    float maxValue = 1;
    float startAngle = 225;  // where minValue sits
    float endAngle = -45;    // where maxValue sits
    float thickness = 0.18f;  // of the arc, as a share of the radius
    Color trackColor{1, 1, 1, 0.25f};
    bool needle = true;

    float value() const { return value_; }
    void setValue(float v);  // not a number: minValue
    // 0..1 along the arc.
    float fraction() const;

protected:
    void populateMesh(std::vector<UIVertex>& out, const Rect& rect) override;
    bool inputsChanged() override;

private:
    struct Key {
        float value, minValue, maxValue, start, end, thickness;
        Color track;
        bool needle;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const { return {value_, minValue, maxValue, startAngle, endAngle, thickness, trackColor, needle}; }
    float value_ = 0;
    Key built_{};
};

}  // namespace eng::ui
