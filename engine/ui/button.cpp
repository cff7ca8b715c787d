/*
 * Runs a button's scene bindings and then its C++ callbacks for click, press and release, holding
 * a Ref to the button throughout, since a binding may destroy it before the callbacks get their
 * turn.
 */
#include "engine/ui/button.hpp"

#include "engine/core/game_object.hpp"

namespace eng::ui {

namespace {
std::string context(const Component& c, const char* what) { return "Button '" + c.gameObject().path() + "' " + what; }
}  // namespace

void Button::click() {
    if (!isInteractable()) return;
    Ref<Button> self(this);
    invokeBindings(onClick, Value{}, context(*this, "click"));
    if (self) clicked.invoke();
}

void Button::pointerClick(Vec2 /*pos*/) { click(); }

void Button::pressStarted(Vec2 /*pos*/) {
    Ref<Button> self(this);
    invokeBindings(onPress, Value{}, context(*this, "press"));
    if (self) pressed.invoke();
}

void Button::pressEnded() {
    Ref<Button> self(this);
    invokeBindings(onRelease, Value{}, context(*this, "release"));
    if (self) released.invoke();
}

}  // namespace eng::ui
