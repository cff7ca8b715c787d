#pragma once
// A push button. A click (press and release over it by one pointer) runs the onClick bindings,
// then the `clicked` callbacks; the press and the release run onPress / onRelease (and `pressed` /
// `released`), for hold-type controls such as pedals. Bindings run before C++ callbacks.
#include <vector>

#include "engine/ui/action_binding.hpp"
#include "engine/ui/event.hpp"
#include "engine/ui/selectable.hpp"

namespace eng::ui {

class Button : public Selectable {
public:
    std::vector<ActionBinding> onClick;
    std::vector<ActionBinding> onPress;
    std::vector<ActionBinding> onRelease;
    Event<> clicked;
    Event<> pressed;
    Event<> released;
    // The screen's back control: keyboard Escape and gamepad B click it (see navigation.hpp).
    bool cancel = false;

    // Clicks as a player would: nothing happens unless the button is interactable and shown.
    void click();

    void pointerClick(Vec2 pos) override;

protected:
    void pressStarted(Vec2 pos) override;
    void pressEnded() override;
};

}  // namespace eng::ui
