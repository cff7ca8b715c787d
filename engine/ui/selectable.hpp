#pragma once
// Base of the widgets a pointer works: it takes presses while interactable, active and enabled.
// Several pointers (fingers) may hold one widget; it is pressed from the first pointer down to
// the last pointer up. A widget hidden or disabled while held is released at once, so whatever a
// release does (a pedal letting go) still happens.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng::ui {

class Selectable : public Component {
public:
    bool interactable = true;

    bool isInteractable() const { return interactable && isActiveAndEnabled(); }
    bool isPressed() const { return !pointers_.empty(); }
    bool holds(int pointerId) const;

    // Pointer events, in screen pixels, from the event system.
    void pointerDown(int pointerId, Vec2 pos);
    void pointerUp(int pointerId, Vec2 pos);
    virtual void pointerMove(int /*pointerId*/, Vec2 /*pos*/) {}
    // A press and release over this widget by the same pointer.
    virtual void pointerClick(Vec2 /*pos*/) {}
    // Lets go of every pointer (the release runs if it was pressed).
    void releaseAll();

    void onDisable() override;

protected:
    virtual void pressStarted(Vec2 /*pos*/) {}
    virtual void pressEnded() {}

private:
    std::vector<int> pointers_;
};

}  // namespace eng::ui
