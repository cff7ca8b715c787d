/*
 * Stores the on/off state, mirrors it in the graphic's active flag and notifies only when setIsOn
 * really changes it.
 */
#include "engine/ui/toggle.hpp"

#include "engine/core/game_object.hpp"

namespace eng::ui {

void Toggle::setIsOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    showGraphic();
    Ref<Toggle> self(this);
    invokeBindings(onValueChanged, Value(on), "Toggle '" + gameObject().path() + "' change");
    if (self) valueChanged.invoke(on);
}

void Toggle::setIsOnWithoutNotify(bool on) {
    isOn_ = on;
    showGraphic();
}

void Toggle::pointerClick(Vec2 /*pos*/) { toggle(); }

void Toggle::onEnable() { showGraphic(); }

void Toggle::showGraphic() {
    // A graphic that is the toggle's own object is skipped, since switching off would deactivate
    // the toggle itself.
    if (GameObject* g = graphic.get(); g && g != &gameObject()) g->setActive(isOn_);
}

}  // namespace eng::ui
