/*
 * Holds the tables that map names and C++ types to descriptions of components and records, and
 * turns loosely typed Values into typed fields and action arguments. Registration fills the
 * tables. After that, setField, getField and callAction ask the component for its TypeInfo, search
 * it and its bases by name, and run the stored closure, which converts through the FieldTraits and
 * argFrom functions here. A converter returns false for a value of the wrong kind, and setField
 * and callAction turn that into an error message.
 */
#include "engine/core/registry.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Bool: return "bool";
        case Kind::Int: return "int";
        case Kind::Float: return "float";
        case Kind::String: return "string";
        case Kind::Vec2: return "vector2";
        case Kind::Vec3: return "vector3";
        case Kind::Vec4: return "vector4";
        case Kind::Quat: return "quaternion";
        case Kind::Color: return "colour";
        case Kind::Object: return "object reference";
        case Kind::Component: return "component reference";
        case Kind::List: return "list";
        case Kind::Record: return "record";
    }
    // Reached only by a value outside the enumerators. Having no default case lets compilers warn
    // when a new Kind is not handled above.
    return "?";
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

// Recurses through list elements, so a list of Vec3 reads "list of vector3". An unregistered
// component or record type falls back to a generic word.
std::string TypeDesc::describe() const {
    switch (kind) {
        case Kind::Component: {
            auto* t = componentType();
            return std::string("reference to ") + (t ? t->name : "component");
        }
        case Kind::Record: {
            auto* r = recordType();
            return r ? r->name : "record";
        }
        case Kind::List: return "list of " + (elem ? elem->describe() : std::string("?"));
        default: return kindName(kind);
    }
}

// Resolved on each call rather than stored, so a field may be described before the type it refers
// to is registered. Null until then.
const TypeInfo* TypeDesc::componentType() const { return registry().find(cpp); }
const RecordInfo* TypeDesc::recordType() const { return registry().findRecord(cpp); }

const FieldInfo* RecordInfo::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

// Searches from the most derived type upwards, so a derived field hides a base field of the same
// name. TypeBuilder::base() looks the parent up when it is called, so the parent must be
// registered first for inherited names to be found.
const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

const FieldInfo* TypeInfo::staticField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->statics)
            if (f.name == n) return &f;
    return nullptr;
}

const ActionInfo* TypeInfo::action(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->actions.find(n);
        if (it != t->actions.end()) return &it->second;
    }
    return nullptr;
}

// Comparing addresses is enough because the registry keeps one TypeInfo per name. A type counts as
// itself, and a null argument gives false.
bool TypeInfo::isA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

std::vector<const FieldInfo*> TypeInfo::allFields() const {
    std::vector<const TypeInfo*> chain;
    // The walk goes from derived to base, and inserting at the front reverses it so that base
    // fields come out first.
    for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (auto* t : chain)
        for (auto& f : t->fields) out.push_back(&f);
    return out;
}

Registry& Registry::instance() {
    // Built on first use, so registration code can run before or during the set-up of other
    // globals.
    static Registry r;
    return r;
}

TypeInfo& Registry::add(const std::string& name, std::type_index cpp) {
    auto it = byName_.find(name);
    if (it != byName_.end()) {
        // Re-registration (a module registered twice) starts the type afresh.
        it->second->fields.clear();
        it->second->statics.clear();
        it->second->actions.clear();
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->cpp = cpp;
    // Taken before the move. The map then owns the heap object, whose address stays the same, so
    // the reference and the byCpp_ entry remain valid.
    TypeInfo& ref = *info;
    byName_[name] = std::move(info);
    byCpp_[cpp] = &ref;
    return ref;
}

RecordInfo& Registry::addRecord(const std::string& name, std::type_index cpp) {
    auto it = recordsByName_.find(name);
    if (it != recordsByName_.end()) {
        it->second->fields.clear();
        return *it->second;
    }
    auto info = std::make_unique<RecordInfo>();
    info->name = name;
    info->cpp = cpp;
    RecordInfo& ref = *info;
    recordsByName_[name] = std::move(info);
    recordsByCpp_[cpp] = &ref;
    return ref;
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* Registry::find(std::type_index cpp) const {
    auto it = byCpp_.find(cpp);
    return it == byCpp_.end() ? nullptr : it->second;
}
const RecordInfo* Registry::findRecord(std::type_index cpp) const {
    auto it = recordsByCpp_.find(cpp);
    return it == recordsByCpp_.end() ? nullptr : it->second;
}
const RecordInfo* Registry::findRecord(const std::string& name) const {
    auto it = recordsByName_.find(name);
    return it == recordsByName_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> Registry::types() const {
    std::vector<const TypeInfo*> out;
    for (auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

void Registry::resetStatics() {
    for (auto& [n, t] : byName_)
        for (auto& f : t->statics)
            if (f.reset) f.reset();
}

// A float is accepted only when it is a whole number that fits: 3.0 becomes 3, while 3.5 is
// refused. The bound matters because casting an out-of-range float to int is undefined.
bool FieldTraits<int>::from(const Value& v, int& out) {
    if (auto* i = v.as<int>()) { out = *i; return true; }
    if (auto* f = v.as<float>()) {
        if (std::isfinite(*f) && std::floor(*f) == *f && std::fabs(*f) < 2147483520.0f) {
            out = static_cast<int>(*f);
            return true;
        }
    }
    return false;
}

bool FieldTraits<float>::from(const Value& v, float& out) {
    if (auto* f = v.as<float>()) { out = *f; return true; }
    // Large ints lose precision here: 16777217 becomes 16777216.
    if (auto* i = v.as<int>()) { out = static_cast<float>(*i); return true; }
    return false;
}

bool FieldTraits<Ref<GameObject>>::from(const Value& v, Ref<GameObject>& out) {
    if (v.empty()) { out.reset(); return true; }
    if (auto* o = v.as<Ref<GameObject>>()) { out = *o; return true; }
    if (auto* c = v.as<Ref<Component>>()) {
        // A component reference stands for the object that owns it. If the component has been
        // destroyed, the result is an empty reference and still a success.
        out.reset(c->get() ? &c->get()->gameObject() : nullptr);
        return true;
    }
    return false;
}

// Returning true with a null out means the reference is deliberately empty; false means the value
// cannot supply the wanted type. The two callbacks carry the concrete type, which keeps this code
// out of the template.
bool componentRefFrom(const Value& v, Component*& out, const std::function<Component*(Component*)>& cast,
                      const std::function<Component*(GameObject&)>& find) {
    if (v.empty()) { out = nullptr; return true; }
    if (auto* c = v.as<Ref<Component>>()) {
        Component* comp = c->get();
        if (!comp) { out = nullptr; return true; }
        // Tried before the search so that, when an object has two components of the wanted type,
        // the one actually referenced is kept.
        if (Component* t = cast(comp)) { out = t; return true; }
        // A reference to another component of the right object: take the wanted one beside it.
        if (Component* t = find(comp->gameObject())) { out = t; return true; }
        return false;
    }
    if (auto* o = v.as<Ref<GameObject>>()) {
        GameObject* g = o->get();
        if (!g) { out = nullptr; return true; }
        Component* t = find(*g);
        if (!t) return false;
        out = t;
        return true;
    }
    return false;
}

// Matches by field name alone. Fields the value leaves out keep what out already held, and an
// unknown name or bad value stops the loop with earlier fields already written. FieldInfo setters
// therefore convert into a temporary first.
bool recordFrom(const Value& v, const RecordInfo* info, void* out) {
    auto* r = v.as<RecordValue>();
    if (!r || !info) return false;
    for (auto& e : r->fields) {
        const FieldInfo* f = info->field(e.name);
        if (!f || !f->set(out, e.value)) return false;
    }
    return true;
}

Value recordTo(const RecordInfo* info, const void* obj) {
    RecordValue r;
    if (!info) return Value(r);
    r.type = info->name;
    for (auto& f : info->fields) r.fields.push_back({f.name, f.get(obj)});
    return Value(std::move(r));
}

bool argFrom(const Value& v, bool& out) {
    // Strict: an int 1 is not taken as true.
    if (auto* b = v.as<bool>()) { out = *b; return true; }
    return false;
}
bool argFrom(const Value& v, int& out) { return FieldTraits<int>::from(v, out); }
bool argFrom(const Value& v, float& out) { return FieldTraits<float>::from(v, out); }
bool argFrom(const Value& v, std::string& out) {
    if (auto* s = v.as<std::string>()) { out = *s; return true; }
    return false;
}
bool argFrom(const Value& v, GameObject*& out) {
    if (v.empty()) { out = nullptr; return true; }
    // Yields a raw pointer, null if the target is gone, which no longer tracks the object's
    // lifetime.
    if (auto* o = v.as<Ref<GameObject>>()) { out = o->get(); return true; }
    if (auto* c = v.as<Ref<Component>>()) { out = c->get() ? &c->get()->gameObject() : nullptr; return true; }
    return false;
}

bool setField(Component& c, const std::string& field, const Value& v, std::string* error) {
    const TypeInfo* t = c.typeInfo();
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) {
        if (error) *error = "type " + c.typeName() + " has no field '" + field + "'";
        return false;
    }
    // The setters convert before they assign, so a refused value leaves the field unchanged.
    if (!f->set(&c, v)) {
        if (error) *error = "field " + c.typeName() + "." + field + " expects " + f->type.describe() + ", got " + v.kindName();
        return false;
    }
    return true;
}

bool getField(const Component& c, const std::string& field, Value& out, std::string* error) {
    const TypeInfo* t = c.typeInfo();
    const FieldInfo* f = t ? t->field(field) : nullptr;
    if (!f) {
        if (error) *error = "type " + c.typeName() + " has no field '" + field + "'";
        return false;
    }
    out = f->get(&c);
    return true;
}

bool callAction(Component& c, const std::string& action, const Value& arg) {
    const TypeInfo* t = c.typeInfo();
    const ActionInfo* a = t ? t->action(action) : nullptr;
    // A missing action is reported only through the result, with no log entry, unlike a bad
    // argument below.
    if (!a) return false;
    if (a->arg == ArgKind::None) {
        // An action without a parameter ignores whatever argument was passed.
        a->call(&c, Value{});
        return true;
    }
    if (!a->call(&c, arg)) {
        log::error("Action ", c.typeName(), ".", action, " on '", c.gameObject().name(), "' expects ", argKindName(a->arg),
                   ", got ", arg.kindName());
        return false;
    }
    return true;
}

// Uses accessors rather than data members, so writes by name go through Transform's own setters. A
// repeated call does not duplicate the properties, because add() empties the lists first.
void registerCoreTypes() {
    registerType<Transform>("Transform")
        .property<Vec3>("localPosition", [](const Transform& t) { return t.localPosition(); },
                        [](Transform& t, const Vec3& v) { t.setLocalPosition(v); })
        .property<Quat>("localRotation", [](const Transform& t) { return t.localRotation(); },
                        [](Transform& t, const Quat& v) { t.setLocalRotation(v); })
        .property<Vec3>("localEulerAngles", [](const Transform& t) { return t.localEulerAngles(); },
                        [](Transform& t, const Vec3& v) { t.setLocalEulerAngles(v); })
        .property<Vec3>("localScale", [](const Transform& t) { return t.localScale(); },
                        [](Transform& t, const Vec3& v) { t.setLocalScale(v); })
        .property<Vec3>("position", [](const Transform& t) { return t.position(); },
                        [](Transform& t, const Vec3& v) { t.setPosition(v); })
        .property<Vec3>("eulerAngles", [](const Transform& t) { return t.eulerAngles(); },
                        [](Transform& t, const Vec3& v) { t.setEulerAngles(v); });
}

}  // namespace eng
