/*
 * Calls named actions on objects when a UI event fires, with the arguments stored in the bindings
 * or the event's own value. checkBinding tests a binding against the type registry ahead of time,
 * without looking at its target, and returns the field at fault with a message. invokeBindings
 * runs a list of bindings, resolving target, component type and action afresh at each call and
 * logging what cannot be reached. Both treat "GameObject" as a special component name whose one
 * action is setActive.
 */
#include "engine/ui/action_binding.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace eng::ui {

ActionBinding ActionBinding::make(GameObject* target, std::string component, std::string action, const Value& arg) {
    ActionBinding b;
    b.target.reset(target);
    b.component = std::move(component);
    b.action = std::move(action);
    // The first matching type sets both the kind and its value field. A component reference is
    // stored as the object that owns it, since bindings carry objects only. A value of none of
    // these types leaves argType at its default.
    if (auto* i = arg.as<int>()) { b.argType = ArgKind::Int; b.intValue = *i; }
    else if (auto* f = arg.as<float>()) { b.argType = ArgKind::Float; b.floatValue = *f; }
    else if (auto* v = arg.as<bool>()) { b.argType = ArgKind::Bool; b.boolValue = *v; }
    else if (auto* s = arg.as<std::string>()) { b.argType = ArgKind::String; b.stringValue = *s; }
    else if (auto* o = arg.as<Ref<GameObject>>()) { b.argType = ArgKind::Object; b.objectValue = *o; }
    else if (auto* c = arg.as<Ref<Component>>()) { b.argType = ArgKind::Object; b.objectValue.reset(c->get() ? &c->get()->gameObject() : nullptr); }
    return b;
}

Value ActionBinding::argument(const Value& eventValue) const {
    switch (argType) {
        // A binding without an argument of its own hands on what the event carried, such as a
        // slider's new value.
        case ArgKind::None: return eventValue;
        case ArgKind::Bool: return Value(boolValue);
        case ArgKind::Int: return Value(intValue);
        case ArgKind::Float: return Value(floatValue);
        case ArgKind::String: return Value(stringValue);
        case ArgKind::Object: return Value(objectValue);
    }
    return eventValue;
}

const std::vector<std::string>& argKindNames() {
    static const std::vector<std::string> names = {"none", "bool", "int", "float", "string", "object"};
    return names;
}

namespace {

// Whether an action taking `takes` can be given `gives`, as argFrom converts at the call.
bool fits(ArgKind takes, ArgKind gives, bool fromEvent) {
    if (takes == gives) return true;
    switch (takes) {
        case ArgKind::None: return fromEvent;  // the action ignores the event's value
        case ArgKind::Object: return gives == ArgKind::None;  // passes "none"
        case ArgKind::Float: return gives == ArgKind::Int;
        // A float from the event may go to an int action, but a fixed float typed into the binding
        // may not.
        case ArgKind::Int: return fromEvent && gives == ArgKind::Float;  // a whole-number slider
        default: return false;
    }
}

std::string withArticle(ArgKind k) {
    // "none" reads without an article; the others become "a bool" or "an int".
    if (k == ArgKind::None) return argKindName(k);
    return std::string(k == ArgKind::Int || k == ArgKind::Object ? "an " : "a ") + argKindName(k);
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Walks each type's base chain, so inherited actions are listed too, and a name found on several
// types appears once. The list is sorted and cut at 20 names to keep the message readable.
std::string actionNames(const std::vector<const TypeInfo*>& types) {
    std::vector<std::string> names;
    for (const TypeInfo* t : types)
        for (const TypeInfo* at = t; at; at = at->base)
            for (auto& [name, info] : at->actions)
                if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    std::sort(names.begin(), names.end());
    if (names.empty()) return "it has no actions";
    std::string out = "its actions: ";
    for (size_t i = 0; i < names.size() && i < 20; ++i) out += (i ? ", " : "") + names[i];
    return names.size() > 20 ? out + ", ..." : out;
}

}  // namespace

std::optional<RecordFault> checkBinding(const ActionBinding& b, ArgKind event) {
    // The event's value is used only if the binding has no argument and the event carries one.
    // With argType none and a float event, gives is float and messages say "the event's float";
    // with no event value either, gives stays none.
    const bool fromEvent = b.argType == ArgKind::None && event != ArgKind::None;
    const ArgKind gives = fromEvent ? event : b.argType;
    auto given = [&] { return fromEvent ? std::string("the event's ") + argKindName(event) : withArticle(gives); };
    if (b.action.empty()) return RecordFault{"action", "expected the name of the action to call"};
    // Handled before the registry lookup, because objects themselves are not a component type.
    if (b.component == "GameObject") {
        if (b.action != "setActive")
            return RecordFault{"action", "expected \"setActive\" (the one action of objects themselves), found " + quoted(b.action)};
        if (!fits(ArgKind::Bool, gives, fromEvent))
            return RecordFault{"argType", "setActive takes a bool, the binding gives " + given()};
        return std::nullopt;
    }
    // The types a call can reach: the named one and every type derived from it (a binding may
    // name a base and reach the action of the component the target really has), or any type.
    const TypeInfo* want = nullptr;
    if (!b.component.empty()) {
        want = registry().find(b.component);
        if (!want)
            return RecordFault{"component", "expected a registered component type or \"GameObject\", found the unknown type " +
                                                quoted(b.component)};
    }
    // reach collects the candidate types for the error text, actions the matching actions among
    // them.
    std::vector<const TypeInfo*> reach;
    std::vector<const ActionInfo*> actions;
    for (const TypeInfo* t : registry().types()) {
        if (want && !t->isA(want)) continue;
        reach.push_back(t);
        if (const ActionInfo* a = t->action(b.action)) actions.push_back(a);
    }
    if (actions.empty()) {
        if (!want) return RecordFault{"action", "no registered component type has the action " + quoted(b.action)};
        return RecordFault{"action", want->name + " has no action " + quoted(b.action) + " (" + actionNames(reach) + ")"};
    }
    // One fitting action is enough: the target's real component is not known here, and derived
    // types may take different arguments under the same name.
    for (const ActionInfo* a : actions)
        if (fits(a->arg, gives, fromEvent)) return std::nullopt;
    std::string owner = want ? want->name + "." : "";
    return RecordFault{"argType", owner + b.action + " takes " + withArticle(actions.front()->arg) + ", the binding gives " + given()};
}

namespace {
// Returns whether the call reached something; each failure before the final calls is logged with
// the context, so one bad binding does not stop the rest.
bool runOne(const ActionBinding& b, const Value& eventValue, const std::string& context) {
    GameObject* target = b.target.get();
    if (!target) {
        // A stale reference once had a target that is now gone, which can happen in normal play,
        // so it only warns; one that is simply empty is logged as an error.
        if (b.target.stale())
            log::warn(context, ": the target of '", b.action, "' was destroyed");
        else
            log::error(context, ": the binding of '", b.action, "' has no target");
        return false;
    }
    Value arg = b.argument(eventValue);
    if (b.component == "GameObject") {
        if (b.action != "setActive") {
            log::error(context, ": objects themselves have only the action 'setActive', not '", b.action, "'");
            return false;
        }
        auto* on = arg.as<bool>();
        if (!on) {
            log::error(context, ": 'setActive' on '", target->path(), "' needs a bool, got ", arg.kindName());
            return false;
        }
        target->setActive(*on);
        return true;
    }
    // Without a component name the action is offered to the whole object, and one receiver is
    // enough for success.
    if (b.component.empty()) {
        if (target->sendMessage(b.action, arg) > 0) return true;
        log::warn(context, ": no component of '", target->path(), "' has the action '", b.action, "'");
        return false;
    }
    const TypeInfo* want = registry().find(b.component);
    if (!want) {
        log::error(context, ": '", b.component, "' is not a registered component type");
        return false;
    }
    // References are gathered before any call, because an action may destroy components or change
    // the object's list; each is tested again before use.
    std::vector<Ref<Component>> matches;
    for (auto& c : target->components())
        if (!c->life().destroyed && c->typeInfo() && c->typeInfo()->isA(want)) matches.emplace_back(c.get());
    if (matches.empty()) {
        log::warn(context, ": '", target->path(), "' has no ", b.component);
        return false;
    }
    // The named type may be a base that lacks the action while the component found is a derived
    // type that has it, so the real types are asked before giving up.
    if (!want->action(b.action)) {
        bool any = false;
        for (auto& m : matches) any = any || (m && m->typeInfo()->action(b.action));
        if (!any) {
            log::warn(context, ": ", b.component, " has no action '", b.action, "'");
            return false;
        }
    }
    bool reached = false;
    for (auto& m : matches)
        if (m && m->typeInfo()->action(b.action)) reached = callAction(*m, b.action, arg) || reached;
    return reached;
}
}  // namespace

int invokeBindings(const std::vector<ActionBinding>& bindings, const Value& eventValue, const std::string& context) {
    // Works on a copy, as an action may change the very list it was started from. The result
    // counts bindings that reached something, not the components called.
    std::vector<ActionBinding> copy = bindings;
    int n = 0;
    for (const ActionBinding& b : copy) n += runOne(b, eventValue, context) ? 1 : 0;
    return n;
}

}  // namespace eng::ui
