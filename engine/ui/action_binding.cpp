#include "engine/ui/action_binding.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace eng::ui {

ActionBinding ActionBinding::make(GameObject* target, std::string component, std::string action, const Value& arg) {
    ActionBinding b;
    b.target.reset(target);
    b.component = std::move(component);
    b.action = std::move(action);
    if (auto* i = arg.as<int>()) { b.argType = "int"; b.intValue = *i; }
    else if (auto* f = arg.as<float>()) { b.argType = "float"; b.floatValue = *f; }
    else if (auto* v = arg.as<bool>()) { b.argType = "bool"; b.boolValue = *v; }
    else if (auto* s = arg.as<std::string>()) { b.argType = "string"; b.stringValue = *s; }
    else if (auto* o = arg.as<Ref<GameObject>>()) { b.argType = "object"; b.objectValue = *o; }
    else if (auto* c = arg.as<Ref<Component>>()) { b.argType = "object"; b.objectValue.reset(c->get() ? &c->get()->gameObject() : nullptr); }
    return b;
}

bool ActionBinding::argument(const Value& eventValue, Value& out, std::string& error) const {
    if (argType.empty() || argType == "none") { out = eventValue; return true; }
    if (argType == "int") { out = Value(intValue); return true; }
    if (argType == "float") { out = Value(floatValue); return true; }
    if (argType == "bool") { out = Value(boolValue); return true; }
    if (argType == "string") { out = Value(stringValue); return true; }
    if (argType == "object") { out = Value(objectValue); return true; }
    error = "unknown argument type '" + argType + "' (none, int, float, bool, string or object)";
    return false;
}

namespace {
bool runOne(const ActionBinding& b, const Value& eventValue, const std::string& context) {
    GameObject* target = b.target.get();
    if (!target) {
        if (b.target.stale())
            log::warn(context, ": the target of '", b.action, "' was destroyed");
        else
            log::error(context, ": the binding of '", b.action, "' has no target");
        return false;
    }
    Value arg;
    std::string error;
    if (!b.argument(eventValue, arg, error)) {
        log::error(context, ": binding '", b.action, "' on '", target->path(), "': ", error);
        return false;
    }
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
    std::vector<Ref<Component>> matches;
    for (auto& c : target->components())
        if (!c->life().destroyed && c->typeInfo() && c->typeInfo()->isA(want)) matches.emplace_back(c.get());
    if (matches.empty()) {
        log::warn(context, ": '", target->path(), "' has no ", b.component);
        return false;
    }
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
    std::vector<ActionBinding> copy = bindings;
    int n = 0;
    for (const ActionBinding& b : copy) n += runOne(b, eventValue, context) ? 1 : 0;
    return n;
}

}  // namespace eng::ui
