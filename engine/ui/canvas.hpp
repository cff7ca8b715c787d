#pragma once
// The root of a screen-space UI. Its children are laid out in canvas units on a canvas that
// covers the whole screen; with scaleWithScreenSize the canvas is the reference resolution
// stretched to the screen's aspect, so a layout made for 1280 x 720 fits any window.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/geometry.hpp"

namespace eng::ui {

class Canvas : public Component {
public:
    Vec2 referenceResolution{1280, 720};
    // 0 scales by the width ratio, 1 by the height ratio, in between a geometric blend.
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;
    float scaleFactor = 1;  // used when not scaling with the screen (canvas units are pixels x this)
    int sortOrder = 0;      // canvases with a higher order draw on top and are hit first

    // Canvas units to screen pixels.
    float currentScale() const;
    // The screen's size in canvas units.
    Vec2 canvasSize() const;
    // Rect of the canvas in its own space (centred on its origin) and the map to screen pixels.
    Rect rect() const;
    Affine2 toScreen() const;
    // A canvas below another canvas is part of that one's layout, not a root of its own.
    bool isRoot() const;

    // The screen size the platform reports (same as Screen::size()).
    static Vec2 screenSize();
    static void setScreenSize(Vec2 pixels);

    void awake() override;
};

}  // namespace eng::ui
