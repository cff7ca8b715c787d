#pragma once
// An on/off switch. A click flips it; every change of state (by click, setIsOn or toggle) runs
// the onValueChanged bindings with the new state, then the `valueChanged` callbacks. The
// registered field "isOn" sets the state without notifying, as a scene file or a copy does;
// scripts that want the notification use setIsOn or the actions "setIsOn" / "toggle".
// `graphic` (the check mark) is shown while on.
#include <vector>

#include "engine/core/object.hpp"
#include "engine/ui/action_binding.hpp"
#include "engine/ui/event.hpp"
#include "engine/ui/selectable.hpp"

namespace eng::ui {

class Toggle : public Selectable {
public:
    std::vector<ActionBinding> onValueChanged;
    Event<bool> valueChanged;
    Ref<GameObject> graphic;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void toggle() { setIsOn(!isOn_); }

    void pointerClick(Vec2 pos) override;
    void onEnable() override;

private:
    void showGraphic();
    bool isOn_ = true;
};

}  // namespace eng::ui
