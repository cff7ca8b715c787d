#pragma once
// A dynamically typed field value: what scene files, named messages, button bindings and the
// scenario runner pass around. Component and object references are weak (Ref).
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class GameObject;
class Component;
struct Value;
struct RecordEntry;
using ValueList = std::vector<Value>;
struct RecordValue {
    std::string type;
    std::vector<RecordEntry> fields;
};

struct Value {
    using Storage = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Vec4, Quat, Color,
                                 Ref<GameObject>, Ref<Component>, ValueList, RecordValue>;
    Storage v;

    // Defined below RecordEntry: building the variant needs every alternative complete.
    Value();
    Value(bool b);
    Value(int i);
    Value(float f);
    Value(double d);
    Value(const char* s);
    Value(std::string s);
    Value(Vec2 x);
    Value(Vec3 x);
    Value(Vec4 x);
    Value(Quat x);
    Value(Color x);
    Value(Ref<GameObject> r);
    Value(Ref<Component> r);
    Value(ValueList l);
    Value(RecordValue r);

    bool empty() const { return std::holds_alternative<std::monostate>(v); }
    template <class T> bool is() const { return std::holds_alternative<T>(v); }
    template <class T> const T* as() const { return std::get_if<T>(&v); }
    template <class T> T* as() { return std::get_if<T>(&v); }
    // Numbers convert between int and float; everything else must match exactly.
    bool toNumber(double& out) const;
    // A human-readable kind name for error messages ("int", "string", "object reference", ...).
    const char* kindName() const;
};

struct RecordEntry {
    std::string name;
    Value value;
};

inline Value::Value() = default;
inline Value::Value(bool b) : v(b) {}
inline Value::Value(int i) : v(i) {}
inline Value::Value(float f) : v(f) {}
inline Value::Value(double d) : v(static_cast<float>(d)) {}
inline Value::Value(const char* s) : v(std::string(s)) {}
inline Value::Value(std::string s) : v(std::move(s)) {}
inline Value::Value(Vec2 x) : v(x) {}
inline Value::Value(Vec3 x) : v(x) {}
inline Value::Value(Vec4 x) : v(x) {}
inline Value::Value(Quat x) : v(x) {}
inline Value::Value(Color x) : v(x) {}
inline Value::Value(Ref<GameObject> r) : v(std::move(r)) {}
inline Value::Value(Ref<Component> r) : v(std::move(r)) {}
inline Value::Value(ValueList l) : v(std::move(l)) {}
inline Value::Value(RecordValue r) : v(std::move(r)) {}

}  // namespace eng
