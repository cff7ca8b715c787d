/*
 * Converts between script words and engine values, and judges expectations. show turns a value
 * into text, with a number beside it for ints and floats. parseFor reads a word as a declared
 * type, and parseArg builds such a type from an argument kind and hands over to it. compare takes
 * a Shown and the expected word and tries numbers first, then comma lists, then plain text, so an
 * enum can be matched by its name or its number.
 */
#include "app/scenario/values.hpp"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace scenario {

using eng::Kind;
using eng::Value;

namespace {
std::string joinFloats(std::initializer_list<float> parts) {
    std::string out;
    // Commas without blanks, the layout parseNumbers splits, so compare can take a shown vector
    // apart again.
    for (float f : parts) out += (out.empty() ? "" : ",") + eng::formatFloat(f);
    return out;
}
}  // namespace

// The number keeps v as given, so comparisons do not depend on how the text was rounded. With
// isFloat false the text drops any fraction, and v must fit a long long.
Shown showNumber(double v, bool isFloat) {
    Shown s;
    s.text = isFloat ? eng::formatFloat(static_cast<float>(v)) : std::to_string(static_cast<long long>(v));
    s.number = v;
    return s;
}

Shown showBool(bool b) { return {b ? "true" : "false", std::nullopt}; }

Shown show(const Value& v, const eng::TypeDesc* type) {
    if (auto* b = v.as<bool>()) return showBool(*b);
    if (auto* i = v.as<int>()) {
        Shown s = showNumber(*i, false);
        // With names {Idle, Run}, 1 shows as "Run" but keeps the number 1. A value outside the
        // names keeps its digits.
        if (type && *i >= 0 && static_cast<size_t>(*i) < type->enumNames.size()) s.text = type->enumNames[static_cast<size_t>(*i)];
        return s;
    }
    if (auto* f = v.as<float>()) return showNumber(*f, true);
    if (auto* s = v.as<std::string>()) return {*s, std::nullopt};
    if (auto* x = v.as<eng::Vec2>()) return {joinFloats({x->x, x->y}), std::nullopt};
    if (auto* x = v.as<eng::Vec3>()) return {joinFloats({x->x, x->y, x->z}), std::nullopt};
    if (auto* x = v.as<eng::Vec4>()) return {joinFloats({x->x, x->y, x->z, x->w}), std::nullopt};
    if (auto* x = v.as<eng::Quat>()) return {joinFloats({x->x, x->y, x->z, x->w}), std::nullopt};
    if (auto* x = v.as<eng::Color>()) return {joinFloats({x->r, x->g, x->b, x->a}), std::nullopt};
    // A reference to nothing shows as empty text, which is also the word parseFor reads as no
    // object.
    if (auto* r = v.as<eng::Ref<eng::GameObject>>()) return {r->get() ? r->get()->path() : "", std::nullopt};
    if (auto* r = v.as<eng::Ref<eng::Component>>()) return {r->get() ? r->get()->gameObject().path() : "", std::nullopt};
    if (auto* l = v.as<eng::ValueList>()) {
        // The element type goes along so that enums inside a list show their names; without it
        // they show as integers.
        const eng::TypeDesc* elem = type && type->elem ? type->elem.get() : nullptr;
        std::string out = "[";
        for (size_t i = 0; i < l->size(); ++i) out += (i ? ", " : "") + show((*l)[i], elem).text;
        return {out + "]", std::nullopt};
    }
    if (auto* r = v.as<eng::RecordValue>()) {
        const eng::RecordInfo* info = type ? type->recordType() : nullptr;
        std::string out = "{";
        for (size_t i = 0; i < r->fields.size(); ++i) {
            // A field the record type does not know, or a record without a type, is still shown,
            // just without enum names.
            const eng::FieldInfo* f = info ? info->field(r->fields[i].name) : nullptr;
            out += (i ? ", " : "") + r->fields[i].name + ": " + show(r->fields[i].value, f ? &f->type : nullptr).text;
        }
        return {out + "}", std::nullopt};
    }
    return {"", std::nullopt};
}

bool parseInt(const std::string& w, int& out) {
    if (w.empty()) return false;
    const char* b = w.data();
    // from_chars does not accept a leading '+', so it is skipped here to let "+5" read as 5.
    if (*b == '+') ++b;
    auto r = std::from_chars(b, w.data() + w.size(), out);
    // The whole word must be used up: "12abc" fails, and so does a number too big for int.
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

bool parseNumber(const std::string& w, double& out) {
    if (w.empty()) return false;
    const char* b = w.data();
    if (*b == '+') ++b;
    auto r = std::from_chars(b, w.data() + w.size(), out);
    // from_chars also reads "inf" and "nan"; isfinite turns those away.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(out);
}

bool parseNumbers(const std::string& w, std::vector<float>& out) {
    out.clear();
    size_t start = 0;
    while (true) {
        size_t comma = w.find(',', start);
        double d = 0;
        // An empty piece fails, so "1,,2" and "1," are refused, as is "1, 2" for its blank. The
        // range test comes before the cast because a double beyond the float range has no defined
        // conversion. On false, `out` may hold the pieces read before the bad one.
        if (!parseNumber(w.substr(start, comma - start), d) || std::fabs(d) > FLT_MAX) return false;
        out.push_back(static_cast<float>(d));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

namespace {

bool intOrEnum(const std::string& word, const std::vector<std::string>& names, Value& out) {
    // Names go first, so a name made of digits wins over the number it spells. An integer is not
    // checked against the names.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == word) {
            out = Value(static_cast<int>(i));
            return true;
        }
    int i = 0;
    if (parseInt(word, i)) {
        out = Value(i);
        return true;
    }
    double d = 0;
    // Lets whole numbers in float notation through: "2.0" gives 2 and "1e3" gives 1000, while
    // "2.5" is refused. The bound keeps the cast inside int.
    if (parseNumber(word, d) && std::floor(d) == d && std::fabs(d) < 2147483647.0) {
        out = Value(static_cast<int>(d));
        return true;
    }
    return false;
}

std::string enumHint(const std::vector<std::string>& names) {
    if (names.empty()) return "an integer";
    std::string out = "an integer or one of ";
    for (size_t i = 0; i < names.size(); ++i) out += (i ? ", " : "") + names[i];
    return out;
}

}  // namespace

// `out` is written only on success, so a caller's earlier value survives a bad word.
bool parseFor(const eng::TypeDesc& type, const std::string& word, const ObjectLookup& lookup, Value& out,
              std::string& error) {
    std::vector<float> n;
    // Each call parses the word afresh into n, so a case may try one count and then another, as
    // Quat does.
    auto numbers = [&](size_t lo, size_t hi) { return parseNumbers(word, n) && n.size() >= lo && n.size() <= hi; };
    switch (type.kind) {
        case Kind::Bool:
            if (word == "true" || word == "false") {
                out = Value(word == "true");
                return true;
            }
            error = "expected true or false, found '" + word + "'";
            return false;
        case Kind::Int:
            if (intOrEnum(word, type.enumNames, out)) return true;
            error = "expected " + enumHint(type.enumNames) + ", found '" + word + "'";
            return false;
        case Kind::Float: {
            double d = 0;
            if (parseNumber(word, d) && std::fabs(d) <= FLT_MAX) {
                out = Value(static_cast<float>(d));
                return true;
            }
            error = "expected a number within the float range, found '" + word + "'";
            return false;
        }
        case Kind::String: out = Value(word); return true;
        case Kind::Vec2:
            if (numbers(2, 2)) { out = Value(eng::Vec2{n[0], n[1]}); return true; }
            error = "expected x,y, found '" + word + "'";
            return false;
        case Kind::Vec3:
            if (numbers(3, 3)) { out = Value(eng::Vec3{n[0], n[1], n[2]}); return true; }
            error = "expected x,y,z, found '" + word + "'";
            return false;
        case Kind::Vec4:
            if (numbers(4, 4)) { out = Value(eng::Vec4{n[0], n[1], n[2], n[3]}); return true; }
            error = "expected x,y,z,w, found '" + word + "'";
            return false;
        case Kind::Quat:
            if (numbers(3, 3)) { out = Value(eng::Quat::euler(n[0], n[1], n[2])); return true; }
            if (numbers(4, 4)) {
                eng::Quat q(n[0], n[1], n[2], n[3]);
                float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
                // A quaternion is scaled to length 1, so "0,0,0,2" becomes 0,0,0,1. One of nearly
                // zero length gives no rotation to scale and would divide by almost zero, so it
                // gets the error below.
                if (len > 1e-6f) {
                    out = Value(eng::Quat(q.x / len, q.y / len, q.z / len, q.w / len));
                    return true;
                }
            }
            error = "expected Euler angles x,y,z in degrees or a quaternion x,y,z,w, found '" + word + "'";
            return false;
        case Kind::Color:
            // Alpha defaults to 1: "1,0,0" reads as 1,0,0,1.
            if (numbers(3, 4)) { out = Value(eng::Color{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f}); return true; }
            error = "expected r,g,b or r,g,b,a, found '" + word + "'";
            return false;
        case Kind::Object:
        case Kind::Component: {
            // An empty word, written "" in a script, means no object; lookup is not asked.
            if (word.empty()) {
                out = Value();
                return true;
            }
            // The message for a failed look-up comes from lookup itself, which must fill `error`.
            eng::GameObject* o = lookup(word, error);
            if (!o) return false;
            if (type.kind == Kind::Object) {
                out = Value(eng::Ref<eng::GameObject>(o));
                return true;
            }
            const eng::TypeInfo* t = type.componentType();
            eng::Component* c = t ? o->getComponent(t->name) : nullptr;
            if (!c) {
                error = "'" + word + "' has no " + (t ? t->name : std::string("such")) + " component";
                return false;
            }
            out = Value(eng::Ref<eng::Component>(c));
            return true;
        }
        case Kind::List:
        case Kind::Record:
            error = std::string("a ") + eng::kindName(type.kind) + " cannot be written from a script";
            return false;
    }
    return false;
}

bool parseArg(eng::ArgKind kind, const std::vector<std::string>& enumNames, const std::string& word,
              const ObjectLookup& lookup, Value& out, std::string& error) {
    switch (kind) {
        case eng::ArgKind::None: out = Value(); return true;
        case eng::ArgKind::Bool: return parseFor(eng::TypeDesc(Kind::Bool), word, lookup, out, error);
        case eng::ArgKind::Int: {
            // An argument kind carries no names of its own, so they are put into a temporary type;
            // the word may then be a name or an integer.
            eng::TypeDesc d(Kind::Int);
            d.enumNames = enumNames;
            return parseFor(d, word, lookup, out, error);
        }
        case eng::ArgKind::Float: return parseFor(eng::TypeDesc(Kind::Float), word, lookup, out, error);
        case eng::ArgKind::String: out = Value(word); return true;
        case eng::ArgKind::Object: return parseFor(eng::TypeDesc(Kind::Object), word, lookup, out, error);
    }
    return false;
}

// Keep this list in step with compare, which answers false for an operator it does not know, just
// as for an expectation that does not hold.
bool isComparison(const std::string& op) {
    return op == "==" || op == "!=" || op == "<" || op == "<=" || op == ">" || op == ">=" || op == "contains";
}

bool compare(const Shown& actual, const std::string& op, const std::string& expected) {
    if (op == "contains") return actual.text.find(expected) != std::string::npos;
    constexpr double eps = 1e-4;
    double a = 0, b = 0;
    // Text that reads as a number counts as one, so "10" > "9" holds although it would not as
    // text.
    bool aNum = actual.number ? (a = *actual.number, true) : parseNumber(actual.text, a);
    if (aNum && parseNumber(expected, b)) {
        // The tolerance applies to the orderings too: 1.00005 against 1 is equal, so > is false
        // and >= is true.
        bool eq = std::fabs(a - b) <= eps;
        if (op == "==") return eq;
        if (op == "!=") return !eq;
        if (op == "<") return a < b && !eq;
        if (op == "<=") return a < b || eq;
        if (op == ">") return a > b && !eq;
        if (op == ">=") return a > b || eq;
        return false;
    }
    std::vector<float> va, vb;
    // Lists are matched part by part within the same tolerance, for == and != only. Lists of
    // different lengths, and the orderings, fall through to text.
    if ((op == "==" || op == "!=") && actual.text.find(',') != std::string::npos && parseNumbers(actual.text, va) &&
        parseNumbers(expected, vb) && va.size() == vb.size()) {
        bool eq = true;
        for (size_t i = 0; i < va.size(); ++i) eq = eq && std::fabs(double(va[i]) - vb[i]) <= eps;
        return op == "==" ? eq : !eq;
    }
    // Plain character order. An enum name lands here as well, since the expected word is no number
    // even though the actual value has one.
    int c = actual.text.compare(expected);
    if (op == "==") return c == 0;
    if (op == "!=") return c != 0;
    if (op == "<") return c < 0;
    if (op == "<=") return c <= 0;
    if (op == ">") return c > 0;
    if (op == ">=") return c >= 0;
    return false;
}

}  // namespace scenario
