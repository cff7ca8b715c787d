/*
 * Reads a value as a number or names its kind, going by the variant alternative it currently
 * holds.
 */
#include "engine/core/value.hpp"

namespace eng {

// A bool is not a number here; on false, `out` is left untouched.
bool Value::toNumber(double& out) const {
    if (auto* i = as<int>()) { out = *i; return true; }
    if (auto* f = as<float>()) { out = *f; return true; }
    return false;
}

// Case numbers follow the order of alternatives in Storage and must change with it.
const char* Value::kindName() const {
    switch (v.index()) {
        case 0: return "nothing";
        case 1: return "bool";
        case 2: return "int";
        case 3: return "float";
        case 4: return "string";
        case 5: return "vector2";
        case 6: return "vector3";
        case 7: return "vector4";
        case 8: return "quaternion";
        case 9: return "colour";
        case 10: return "object reference";
        case 11: return "component reference";
        case 12: return "list";
        case 13: return "record";
    }
    return "?";
}

}  // namespace eng
