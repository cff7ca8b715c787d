#pragma once
// A picture filling its rect: a sprite (by name) tinted by the colour. A filled image shows only
// part of itself, `fillAmount` of the way along its fill method, which is how bars, gauges and
// radial timers are drawn.
#include <string>

#include "engine/ui/graphic.hpp"

namespace eng::ui {

enum class ImageType { Simple, Filled };
// Origins: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom, 1 right,
// 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
public:
    std::string sprite;  // empty: a plain coloured rectangle
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);  // clamped to 0..1 (not a number: 0)

protected:
    void populateMesh(std::vector<UIVertex>& out, const Rect& rect) override;
    bool inputsChanged() override;

private:
    struct Key {
        std::string sprite;
        ImageType type = ImageType::Simple;
        FillMethod method = FillMethod::Radial360;
        int origin = 0;
        bool clockwise = true;
        float fill = 1;
        bool operator==(const Key&) const = default;
    };
    Key currentKey() const { return {sprite, type, fillMethod, fillOrigin, fillClockwise, fillAmount_}; }
    float fillAmount_ = 1;
    Key built_;
};

}  // namespace eng::ui
