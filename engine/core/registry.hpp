#pragma once
// One registry for every component type: its name, a factory, its fields and its actions. The
// scene loader, named messages, UI button bindings, instantiate (cloning) and the scenario runner
// all go through it. Registration is explicit (each module has a register function) so nothing
// depends on static-initialisation order.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/value.hpp"

namespace eng {

enum class Kind { Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Object, Component, List, Record };
const char* kindName(Kind k);

struct RecordInfo;
struct TypeInfo;

struct TypeDesc {
    TypeDesc() = default;
    TypeDesc(Kind k) : kind(k) {}
    Kind kind = Kind::Int;
    std::type_index cpp = typeid(void);           // component or record type
    std::shared_ptr<const TypeDesc> elem;         // list element
    std::vector<std::string> enumNames;           // int fields that are enums
    // The registered name of a component or record type, or the kind's name.
    std::string describe() const;
    const TypeInfo* componentType() const;
    const RecordInfo* recordType() const;
};

struct FieldInfo {
    std::string name;
    TypeDesc type;
    std::function<Value(const void* obj)> get;
    std::function<bool(void* obj, const Value& v)> set;  // false when the value has the wrong type
    std::function<void()> reset;                          // static fields: back to the start value
};

enum class ArgKind { None, Bool, Int, Float, String, Object };
const char* argKindName(ArgKind k);

struct ActionInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::vector<std::string> enumNames;
    // Converts the argument; returns false (and does nothing) when it does not fit.
    std::function<bool(void* obj, const Value& arg)> call;
};

// What a record check found wrong: the record's field it concerns ("" for the whole record).
struct RecordFault {
    std::string field;
    std::string message;
};

struct RecordInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    std::vector<FieldInfo> fields;
    // Run by the scene loader on every record a file gives (its references left at their
    // defaults), with the component type and field it sits in; a fault refuses the file.
    std::function<std::optional<RecordFault>(const RecordValue& record, const TypeInfo& owner, const std::string& field)> check;
    const FieldInfo* field(const std::string& n) const;
};

struct TypeInfo {
    std::string name;
    std::type_index cpp = typeid(void);
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
    const TypeInfo* base = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<FieldInfo> statics;
    std::map<std::string, ActionInfo> actions;
    std::function<bool(const Component*)> isInstance;

    const FieldInfo* field(const std::string& n) const;  // own or inherited
    const FieldInfo* staticField(const std::string& n) const;
    const ActionInfo* action(const std::string& n) const;
    bool isA(const TypeInfo* other) const;
    // Every field, inherited ones first.
    std::vector<const FieldInfo*> allFields() const;
};

class Registry {
public:
    static Registry& instance();
    TypeInfo& add(const std::string& name, std::type_index cpp);
    RecordInfo& addRecord(const std::string& name, std::type_index cpp);
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index cpp) const;
    const RecordInfo* findRecord(std::type_index cpp) const;
    const RecordInfo* findRecord(const std::string& name) const;
    std::vector<const TypeInfo*> types() const;
    // Puts every registered class-level value back to its value at registration (a new launch).
    void resetStatics();

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> byName_;
    std::map<std::type_index, TypeInfo*> byCpp_;
    std::map<std::string, std::unique_ptr<RecordInfo>> recordsByName_;
    std::map<std::type_index, RecordInfo*> recordsByCpp_;
};
inline Registry& registry() { return Registry::instance(); }

// ---- conversion between C++ field types and Value ----

template <class T, class = void>
struct FieldTraits;  // unsupported field type: a compile error names it

template <class T>
struct SimpleTraits {
    static Value to(const T& v) { return Value(v); }
};

template <>
struct FieldTraits<bool> {
    static TypeDesc desc() { return {Kind::Bool}; }
    static Value to(bool v) { return Value(v); }
    static bool from(const Value& v, bool& out) {
        if (auto* b = v.as<bool>()) { out = *b; return true; }
        return false;
    }
};
template <>
struct FieldTraits<int> {
    static TypeDesc desc() { return {Kind::Int}; }
    static Value to(int v) { return Value(v); }
    static bool from(const Value& v, int& out);
};
template <>
struct FieldTraits<float> {
    static TypeDesc desc() { return {Kind::Float}; }
    static Value to(float v) { return Value(v); }
    static bool from(const Value& v, float& out);
};
template <>
struct FieldTraits<std::string> {
    static TypeDesc desc() { return {Kind::String}; }
    static Value to(const std::string& v) { return Value(v); }
    static bool from(const Value& v, std::string& out) {
        if (auto* s = v.as<std::string>()) { out = *s; return true; }
        return false;
    }
};
#define ENG_EXACT_TRAITS(T, K)                                              \
    template <>                                                             \
    struct FieldTraits<T> {                                                 \
        static TypeDesc desc() { return {Kind::K}; }                        \
        static Value to(const T& v) { return Value(v); }                    \
        static bool from(const Value& v, T& out) {                          \
            if (auto* x = v.as<T>()) { out = *x; return true; }            \
            return false;                                                   \
        }                                                                   \
    };
ENG_EXACT_TRAITS(Vec2, Vec2)
ENG_EXACT_TRAITS(Vec3, Vec3)
ENG_EXACT_TRAITS(Vec4, Vec4)
ENG_EXACT_TRAITS(Quat, Quat)
ENG_EXACT_TRAITS(Color, Color)
#undef ENG_EXACT_TRAITS

// Enums are ints (scene files may also name them when the field registers the names).
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static TypeDesc desc() { return {Kind::Int}; }
    static Value to(E v) { return Value(static_cast<int>(v)); }
    static bool from(const Value& v, E& out) {
        int i = 0;
        if (!FieldTraits<int>::from(v, i)) return false;
        out = static_cast<E>(i);
        return true;
    }
};

template <>
struct FieldTraits<Ref<GameObject>> {
    static TypeDesc desc() { return {Kind::Object}; }
    static Value to(const Ref<GameObject>& v) { return Value(v); }
    static bool from(const Value& v, Ref<GameObject>& out);
};

bool componentRefFrom(const Value& v, Component*& out, const std::function<Component*(Component*)>& cast,
                      const std::function<Component*(GameObject&)>& find);

template <class T>
struct FieldTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static TypeDesc desc() {
        TypeDesc d{Kind::Component};
        d.cpp = typeid(T);
        return d;
    }
    static Value to(const Ref<T>& v) { return Value(Ref<Component>(v.get())); }
    static bool from(const Value& v, Ref<T>& out) {
        Component* c = nullptr;
        bool ok = componentRefFrom(
            v, c, [](Component* x) -> Component* { return dynamic_cast<T*>(x); },
            [](GameObject& o) -> Component* { return o.getComponent<T>(); });
        if (ok) out.reset(static_cast<T*>(c));
        return ok;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static TypeDesc desc() {
        TypeDesc d{Kind::List};
        d.elem = std::make_shared<TypeDesc>(FieldTraits<T>::desc());
        return d;
    }
    static Value to(const std::vector<T>& v) {
        ValueList out;
        out.reserve(v.size());
        for (const auto& e : v) out.push_back(FieldTraits<T>::to(e));
        return Value(std::move(out));
    }
    static bool from(const Value& v, std::vector<T>& out) {
        auto* l = v.as<ValueList>();
        if (!l) return false;
        std::vector<T> tmp(l->size());
        for (size_t i = 0; i < l->size(); ++i) {
            T e{};
            if (!FieldTraits<T>::from((*l)[i], e)) return false;
            tmp[i] = std::move(e);
        }
        out = std::move(tmp);
        return true;
    }
};

// Records: plain structs registered with registerRecord<T>().
template <class T>
struct IsRecord : std::false_type {};
bool recordFrom(const Value& v, const RecordInfo* info, void* out);
Value recordTo(const RecordInfo* info, const void* obj);

template <class T>
struct FieldTraits<T, std::enable_if_t<IsRecord<T>::value>> {
    static TypeDesc desc() {
        TypeDesc d{Kind::Record};
        d.cpp = typeid(T);
        return d;
    }
    static Value to(const T& v) { return recordTo(registry().findRecord(typeid(T)), &v); }
    static bool from(const Value& v, T& out) { return recordFrom(v, registry().findRecord(typeid(T)), &out); }
};
#define ENG_RECORD(T) \
    template <>       \
    struct eng::IsRecord<T> : std::true_type {}

// ---- action arguments ----
template <class A>
struct ArgTraits;
template <> struct ArgTraits<void> { static constexpr ArgKind kind = ArgKind::None; };
template <> struct ArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; };
template <> struct ArgTraits<int> { static constexpr ArgKind kind = ArgKind::Int; };
template <> struct ArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; };
template <> struct ArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; };
template <> struct ArgTraits<GameObject*> { static constexpr ArgKind kind = ArgKind::Object; };
bool argFrom(const Value& v, bool& out);
bool argFrom(const Value& v, int& out);
bool argFrom(const Value& v, float& out);
bool argFrom(const Value& v, std::string& out);
bool argFrom(const Value& v, GameObject*& out);

// A field read and written straight through a data member of T.
template <class T, class F>
FieldInfo memberField(const std::string& name, F T::*member, std::vector<std::string> enumNames = {}) {
    FieldInfo f;
    f.name = name;
    f.type = FieldTraits<F>::desc();
    f.type.enumNames = std::move(enumNames);
    f.get = [member](const void* o) { return FieldTraits<F>::to(static_cast<const T*>(o)->*member); };
    f.set = [member](void* o, const Value& v) {
        F tmp{};
        if (!FieldTraits<F>::from(v, tmp)) return false;
        static_cast<T*>(o)->*member = std::move(tmp);
        return true;
    };
    return f;
}

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class F>
    TypeBuilder& field(const std::string& name, F T::*member, std::vector<std::string> enumNames = {}) {
        info_.fields.push_back(memberField(name, member, std::move(enumNames)));
        return *this;
    }
    // A field read and written through accessors (for values whose change must be noticed).
    template <class F, class G, class S>
    TypeBuilder& property(const std::string& name, G getter, S setter) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<F>::desc();
        f.get = [getter](const void* o) { return FieldTraits<F>::to(getter(*static_cast<const T*>(o))); };
        f.set = [setter](void* o, const Value& v) {
            F tmp{};
            if (!FieldTraits<F>::from(v, tmp)) return false;
            setter(*static_cast<T*>(o), tmp);
            return true;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    // A class-level value; `launch` puts it back to the value it holds now.
    template <class F>
    TypeBuilder& staticField(const std::string& name, F* ptr) {
        FieldInfo f;
        f.name = name;
        f.type = FieldTraits<F>::desc();
        f.get = [ptr](const void*) { return FieldTraits<F>::to(*ptr); };
        f.set = [ptr](void*, const Value& v) {
            F tmp{};
            if (!FieldTraits<F>::from(v, tmp)) return false;
            *ptr = std::move(tmp);
            return true;
        };
        f.reset = [ptr, initial = *ptr]() { *ptr = initial; };
        info_.statics.push_back(std::move(f));
        return *this;
    }
    template <class R>
    TypeBuilder& action(const std::string& name, R (T::*fn)()) {
        ActionInfo a{name, ArgKind::None, {}, [fn](void* o, const Value&) {
                          (static_cast<T*>(o)->*fn)();
                          return true;
                      }};
        info_.actions[name] = std::move(a);
        return *this;
    }
    template <class R>
    TypeBuilder& action(const std::string& name, R (T::*fn)() const) {
        ActionInfo a{name, ArgKind::None, {}, [fn](void* o, const Value&) {
                          (static_cast<const T*>(o)->*fn)();
                          return true;
                      }};
        info_.actions[name] = std::move(a);
        return *this;
    }
    template <class R, class A>
    TypeBuilder& action(const std::string& name, R (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        ActionInfo a{name, ArgTraits<Arg>::kind, {}, [fn](void* o, const Value& v) {
                          Arg arg{};
                          if (!argFrom(v, arg)) return false;
                          (static_cast<T*>(o)->*fn)(arg);
                          return true;
                      }};
        info_.actions[name] = std::move(a);
        return *this;
    }
    template <class B>
    TypeBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.base = registry().find(typeid(B));
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
TypeBuilder<T> registerType(const std::string& name) {
    TypeInfo& info = registry().add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info.factory = [] { return std::unique_ptr<Component>(new T()); };
    info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    return TypeBuilder<T>(info);
}

template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class F>
    RecordBuilder& field(const std::string& name, F T::*member, std::vector<std::string> enumNames = {}) {
        info_.fields.push_back(memberField(name, member, std::move(enumNames)));
        return *this;
    }
    // A load-time check of the record as a file gives it (see RecordInfo::check).
    RecordBuilder& check(std::function<std::optional<RecordFault>(const T&, const TypeInfo&, const std::string&)> fn) {
        const RecordInfo* info = &info_;
        info_.check = [fn = std::move(fn), info](const RecordValue& v, const TypeInfo& owner, const std::string& field) {
            T record{};
            recordFrom(Value(v), info, &record);
            return fn(record, owner, field);
        };
        return *this;
    }

private:
    RecordInfo& info_;
};

template <class T>
RecordBuilder<T> registerRecord(const std::string& name) {
    return RecordBuilder<T>(registry().addRecord(name, typeid(T)));
}

// Field access by name on a live component (used by the loader, tools and the runner).
bool setField(Component& c, const std::string& field, const Value& v, std::string* error = nullptr);
bool getField(const Component& c, const std::string& field, Value& out, std::string* error = nullptr);
// Calls a registered action; false when the component has no such action or the argument does
// not fit (an error is logged for the latter).
bool callAction(Component& c, const std::string& action, const Value& arg = {});

// Registers the core engine types (Transform). Safe to call more than once.
void registerCoreTypes();

}  // namespace eng
