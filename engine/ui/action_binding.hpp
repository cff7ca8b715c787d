#pragma once
// A widget event bound to an action in the scene: "on click, call `action` on `target`". Scene
// files fill these as records of type "ActionBinding":
//   target       object reference
//   component    registered component type name; empty: the action goes to every component of
//                the target that has it (a named message). "GameObject" with action "setActive"
//                switches the target object itself on or off.
//   action       action name
//   argType      "none" (the default), "bool", "int", "float", "string" or "object"
//   intValue, floatValue, boolValue, stringValue, objectValue: the argument for that type
// With no argument type the event's own value is passed (a toggle's new state, a slider's new
// value; nothing for a click), so an action taking that value receives it. Scene files are
// checked when read (checkBinding): a binding that cannot reach an action refuses the file.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/value.hpp"

namespace eng::ui {

struct ActionBinding {
    Ref<GameObject> target;
    std::string component;
    std::string action;
    ArgKind argType = ArgKind::None;
    int intValue = 0;
    float floatValue = 0;
    bool boolValue = false;
    std::string stringValue;
    Ref<GameObject> objectValue;

    // A binding whose argument is `arg` (empty: none; int, float, bool, string or object).
    static ActionBinding make(GameObject* target, std::string component, std::string action, const Value& arg = {});
    // The argument to pass, given the event's own value.
    Value argument(const Value& eventValue) const;
};

// The names scene files give the argument kinds, in ArgKind order.
const std::vector<std::string>& argKindNames();

// Whether the binding names a registered type and action, and its argument fits that action;
// `event` is what the widget's event passes (ArgKind::None for a click). The fault names the
// binding's field it concerns.
std::optional<RecordFault> checkBinding(const ActionBinding& b, ArgKind event);

// Runs each binding in order (on a copy of the list, so an action may change it). Problems (no
// target, target destroyed, nothing has the action) are logged with `context`
// and skip that binding. Returns how many bindings reached at least one component.
int invokeBindings(const std::vector<ActionBinding>& bindings, const Value& eventValue, const std::string& context);

}  // namespace eng::ui

ENG_RECORD(eng::ui::ActionBinding);
