/*
 * Turns the JSON text of a scene or template into a Blueprint, a flat list of nodes linked by
 * index through parent, children and roots. Each load makes one TemplateCache and one FileParser;
 * where an object places a template, the parser asks the cache, which runs another FileParser on
 * that template and keeps the result for later placements. References are written as paths and may
 * point further down the file, so they wait in a pending list until the whole tree stands. The
 * first fault throws a Refusal, so a caller gets either a finished blueprint or null with one
 * message.
 */
#include "engine/data/scene_loader.hpp"

#include "engine/data/json_text.hpp"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>

namespace eng::data {

namespace {

using json = nlohmann::json;
using namespace jsontext;

// The one message a refused file gets; thrown inside the loader only, caught at its entry points.
struct Refusal {
    // Has the form "file: JSON path: what is wrong". When a template is refused, its message is
    // embedded in that of the file placing it, so the reader sees the way down to the fault.
    std::string message;
};

// Negative, so it cannot be mistaken for a node index. While a reference has this value, its
// RefTarget::component holds a position in pending_, not a component number.
constexpr int kPendingNode = -3;  // RefTarget::node of a reference whose path is not resolved yet

// What resolve() needs to finish one reference after the tree is built: the path to look up, the
// place to name in a message, and the types that the target must satisfy.
struct Pending {
    std::string path;       // object path inside the file
    std::string jsonPath;   // where the reference was written
    bool componentRef = false;
    const TypeInfo* want = nullptr;      // the field's component type (component references)
    // Null when the file names no type. When set it is searched for instead of `want`, and on a
    // plain object reference it still demands that the object has such a component.
    const TypeInfo* explicitType = nullptr;  // "component" given in the file
};

// Declared early because the two classes need each other: the parser asks the cache for templates,
// and the cache runs a parser to read one.
class TemplateCache;

// Builds the blueprint of a single text. The nodes, pending references and current field belong to
// that text, so every template gets its own parser, while the cache and the limits are shared by
// all parsers of a load.
class FileParser {
public:
    FileParser(std::string file, TemplateCache& cache, const LoadLimits& limits)
        : file_(std::move(file)), cache_(cache), limits_(limits) {}

    std::shared_ptr<Blueprint> parse(const std::string& text, bool isTemplate);

private:
    // Being noreturn, it lets a function such as expectInt end in a refusal without a return
    // value, and lets the code after a check rely on that check having passed.
    [[noreturn]] void refuse(const std::string& path, const std::string& what) const {
        throw Refusal{file_ + ": " + path + ": " + what};
    }
    void checkKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const;
    const json& expectObject(const json& j, const std::string& path) const;
    std::string expectString(const json& j, const std::string& path) const;
    bool expectBool(const json& j, const std::string& path) const;
    float expectFloat(const json& j, const std::string& path) const;
    int expectInt(const json& j, const std::string& path) const;
    Vec3 expectVec3(const json& j, const std::string& path) const;
    std::vector<float> expectNumbers(const json& j, const std::string& path, size_t minN, size_t maxN,
                                     const char* what) const;
    std::string expectObjectName(const json& j, const std::string& path) const;

    int addNode(NodeSpec node, int parent);
    int parseObject(const json& j, const std::string& path, int parent);
    int parsePlacement(const json& j, const std::string& path, int parent);
    // The "components" and "children" lists of an object entry, added to `node`.
    void parseComponentsAndChildren(const json& j, const std::string& path, int node);
    void parseOverride(const json& j, const std::string& path, int root, const std::string& templateName);
    void parseTransform(const json& j, const std::string& path, int node);
    ComponentSpec parseComponent(const json& j, const std::string& path);
    void parseFields(const json& j, const std::string& path, const TypeInfo& type,
                     std::vector<DataField>& into);
    DataValue convert(const json& j, const TypeDesc& t, const std::string& path);
    DataValue reference(const json& j, const TypeDesc& t, const std::string& path);
    void checkRecord(const RecordInfo& r, const json& j, const DataValue& d, const std::string& path);
    void resolveAll();
    void resolve(DataValue& v);
    std::string nodePath(int node) const;

    // Used only as the start of messages; the parser never opens it.
    std::string file_;
    TemplateCache& cache_;
    const LoadLimits& limits_;
    std::shared_ptr<Blueprint> bp_;
    // Only appended to while parsing, so the position stored in a pending reference stays right
    // until resolveAll runs.
    std::vector<Pending> pending_;
    // The component field being read, for record checks.
    const TypeInfo* ownerType_ = nullptr;
    // Set by parseFields before each conversion. A record inside a list or inside another record
    // is therefore checked as part of the outermost component field, not of the record around it.
    std::string ownerField_;
};

// The templates met during one load, each read once; also catches templates placing themselves.
class TemplateCache {
public:
    // Keeps references to both arguments, so they must outlive the cache. load() makes it as a
    // local for one load, which ensures that.
    TemplateCache(const TemplateReader& reader, const LoadLimits& limits) : reader_(reader), limits_(limits) {}

    // The template's blueprint, or the reason there is none.
    std::shared_ptr<const Blueprint> get(const std::string& name, std::string& error) {
        // Only templates that were parsed to the end are in here, so placing the same one ten
        // times reads and parses its text once.
        if (auto it = done_.find(name); it != done_.end()) return it->second;
        // The stack holds the templates being read at this moment. If A places B and B places A,
        // the second request for A finds it here and reports "A" -> "B" -> "A" instead of
        // recursing for ever.
        for (auto& open : stack_)
            if (open == name) {
                std::string chain;
                for (auto& s : stack_) chain += quoteText(s) + " -> ";
                error = "templates place each other in a loop: " + chain + quoteText(name);
                return nullptr;
            }
        // Bounds chains that do not loop. With a limit of 2, A may place B, but a new template C
        // placed by B is refused because A and B already fill the stack.
        if (static_cast<int>(stack_.size()) >= limits_.maxTemplateDepth) {
            error = "templates are placed inside each other more than " + std::to_string(limits_.maxTemplateDepth) +
                    " deep";
            return nullptr;
        }
        // Looked at only when a template is asked for, so a file without placements loads even
        // with an empty reader.
        if (!reader_) {
            error = "no templates can be read here";
            return nullptr;
        }
        std::string file, text;
        // The name is not on the stack yet, so a failed read can return with nothing to undo. The
        // reader is handed `error` to say why.
        if (!reader_(name, file, text, error)) return nullptr;
        // Must come before the parse, because the parse calls back into get() for nested
        // placements and these need to see this name as open.
        stack_.push_back(name);
        std::shared_ptr<const Blueprint> bp;
        try {
            FileParser p(file, *this, limits_);
            bp = p.parse(text, true);
        } catch (const Refusal& r) {
            // Other exceptions skip this pop, which does no harm: they are caught in load(), where
            // the cache is destroyed with the rest of the load.
            stack_.pop_back();
            error = r.message;
            return nullptr;
        }
        stack_.pop_back();
        // Stored after a complete parse, so its references are already node indices and
        // parsePlacement only has to shift them.
        done_[name] = bp;
        return bp;
    }

private:
    const TemplateReader& reader_;
    const LoadLimits& limits_;
    std::map<std::string, std::shared_ptr<const Blueprint>> done_;
    std::vector<std::string> stack_;
};

// Checks the outer frame of the file, then walks the content depth first and resolves references
// last. A template has one object under "object"; a scene has a list under "objects". Using the
// wrong one of the two is refused as an unknown key.
std::shared_ptr<Blueprint> FileParser::parse(const std::string& text, bool isTemplate) {
    json doc;
    if (std::string why = parseWithin(text, limits_, doc); !why.empty()) refuse("$", why);
    bp_ = std::make_shared<Blueprint>();
    expectObject(doc, "$");
    const char* body = isTemplate ? "object" : "objects";
    checkKeys(doc, "$", {"version", body});
    if (doc.contains("version")) {
        const json& v = doc["version"];
        // The kind is tested before get(), which would throw its own exception on a text. A
        // version written 1.0 is refused, since the parser stores it as a floating-point number. A
        // file without "version" is accepted.
        if (!v.is_number_integer() || v.get<std::int64_t>() != 1)
            refuse("$.version", "expected the format version 1, found " + found(v));
    }
    // Has to precede the look-up by [], which on this non-const document would insert a null for a
    // missing key.
    if (!doc.contains(body))
        refuse("$", isTemplate ? "expected the template's root object under \"object\""
                               : "expected the scene's root objects as a list under \"objects\"");
    const json& content = doc[body];
    if (isTemplate) {
        parseObject(content, "$.object", -1);
    } else {
        if (!content.is_array()) refuse("$.objects", "expected a list of objects, found " + found(content));
        for (size_t i = 0; i < content.size(); ++i) parseObject(content[i], indexPath("$.objects", i), -1);
    }
    // Only now do all objects exist, including those copied from templates, so a reference may
    // name an object written after it.
    resolveAll();
    return bp_;
}

// Refuses keys outside the list, so a misspelt "postion" is reported rather than dropped in
// silence. `j` must already be known to be an object: iterating over an array has no keys and
// key() would throw.
void FileParser::checkKeys(const json& j, const std::string& path, std::initializer_list<const char*> allowed) const {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed) ok = ok || it.key() == a;
        if (ok) continue;
        std::vector<std::string> names;
        for (const char* a : allowed) names.push_back(a);
        refuse(keyPath(path, it.key()), "unknown key " + quoteText(it.key()) + " (expected " + joinNames(names, 20) + ")");
    }
}

const json& FileParser::expectObject(const json& j, const std::string& path) const {
    if (!j.is_object()) refuse(path, "expected an object, found " + found(j));
    return j;
}

std::string FileParser::expectString(const json& j, const std::string& path) const {
    if (!j.is_string()) refuse(path, "expected a text, found " + found(j));
    return j.get<std::string>();
}

bool FileParser::expectBool(const json& j, const std::string& path) const {
    if (!j.is_boolean()) refuse(path, "expected true or false, found " + found(j));
    return j.get<bool>();
}

// Accepts integers as well as fractions. The range is tested on the double, before the cast: 1e39
// fits a double but not a float, and is refused instead of turning into infinity.
float FileParser::expectFloat(const json& j, const std::string& path) const {
    if (!j.is_number()) refuse(path, "expected a number, found " + found(j));
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) refuse(path, "expected a number within the float range, found " + found(j));
    return static_cast<float>(d);
}

int FileParser::expectInt(const json& j, const std::string& path) const {
    // Comes first because is_number_integer() is true for unsigned numbers too. Read as int64,
    // 18446744073709551615 would become -1 and pass the range test below.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX))
            refuse(path, "expected an integer within the int range, found " + found(j));
        return static_cast<int>(j.get<std::uint64_t>());
    }
    if (j.is_number_integer()) {
        std::int64_t v = j.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) refuse(path, "expected an integer within the int range, found " + found(j));
        return static_cast<int>(v);
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Whole numbers written as fractions are accepted: 3.0 and 1e3 give 3 and 1000, while 2.5
        // falls through to the refusal. The range test precedes the cast because converting an
        // out-of-range double to int is undefined.
        if (std::floor(d) == d && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    refuse(path, "expected an integer, found " + found(j));
}

// Both bounds are inclusive, and each element is checked under its own indexed path, so a bad
// second number is reported at "[1]". `what` completes the sentence "expected ..." when the list
// itself does not fit.
std::vector<float> FileParser::expectNumbers(const json& j, const std::string& path, size_t minN, size_t maxN,
                                             const char* what) const {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) refuse(path, std::string("expected ") + what + ", found " + found(j));
    std::vector<float> out;
    for (size_t i = 0; i < j.size(); ++i) out.push_back(expectFloat(j[i], indexPath(path, i)));
    return out;
}

Vec3 FileParser::expectVec3(const json& j, const std::string& path) const {
    auto n = expectNumbers(j, path, 3, 3, "a list of 3 numbers [x, y, z]");
    return {n[0], n[1], n[2]};
}

std::string FileParser::expectObjectName(const json& j, const std::string& path) const {
    std::string name = expectString(j, path);
    // Paths ("A/B/C") are how files and look-ups reach objects, so a name cannot hold the separator.
    if (name.find('/') != std::string::npos) refuse(path, "expected an object name without '/', found " + found(j));
    return name;
}

// Appends the node and links it both ways: its parent index, and its own index in the parent's
// children or in the roots when `parent` is negative. The size test allows exactly maxObjects
// nodes.
int FileParser::addNode(NodeSpec node, int parent) {
    if (bp_->nodes.size() >= limits_.maxObjects)
        refuse("$", "the file makes more than " + std::to_string(limits_.maxObjects) + " objects");
    // Callers keep this index rather than a reference, because later push_backs can move the whole
    // node vector.
    int index = static_cast<int>(bp_->nodes.size());
    node.parent = parent;
    bp_->nodes.push_back(std::move(node));
    if (parent >= 0) bp_->nodes[static_cast<size_t>(parent)].children.push_back(index);
    else bp_->roots.push_back(index);
    return index;
}

// Shared by plain objects and template placements. For a placement the node already has the
// template's components and children, and these are added after them.
void FileParser::parseComponentsAndChildren(const json& j, const std::string& path, int node) {
    if (j.contains("components")) {
        const json& cs = j["components"];
        std::string cpath = keyPath(path, "components");
        if (!cs.is_array()) refuse(cpath, "expected a list of components, found " + found(cs));
        for (size_t i = 0; i < cs.size(); ++i) {
            ComponentSpec c = parseComponent(cs[i], indexPath(cpath, i));
            bp_->nodes[static_cast<size_t>(node)].components.push_back(std::move(c));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        std::string cpath = keyPath(path, "children");
        if (!ch.is_array()) refuse(cpath, "expected a list of objects, found " + found(ch));
        // Recurses through parseObject, which adds nodes; any reference into bp_->nodes held
        // across this loop could be left dangling.
        for (size_t i = 0; i < ch.size(); ++i) parseObject(ch[i], indexPath(cpath, i), node);
    }
}

// The presence of "template" alone decides how an entry is read, since a placement accepts other
// keys and takes its name from the template unless it gives one.
int FileParser::parseObject(const json& j, const std::string& path, int parent) {
    expectObject(j, path);
    if (j.contains("template")) return parsePlacement(j, path, parent);
    checkKeys(j, path, {"name", "tag", "active", "transform", "components", "children"});
    NodeSpec n;
    if (!j.contains("name")) refuse(path, "expected the object's \"name\"");
    n.name = expectObjectName(j["name"], keyPath(path, "name"));
    if (j.contains("tag")) {
        n.tag = expectString(j["tag"], keyPath(path, "tag"));
        if (n.tag.empty()) refuse(keyPath(path, "tag"), "expected a tag name, found an empty text");
    }
    if (j.contains("active")) n.active = expectBool(j["active"], keyPath(path, "active"));
    // The node goes in before its transform and children are read, because those steps address it
    // by index and children need it as their parent.
    int index = addNode(std::move(n), parent);
    if (j.contains("transform")) parseTransform(j["transform"], keyPath(path, "transform"), index);
    parseComponentsAndChildren(j, path, index);
    return index;
}

// Writes only the parts that are given. For a placement or an override, {"position": [0, 2, 0]}
// moves the object and leaves the template's rotation and scale as they were.
void FileParser::parseTransform(const json& j, const std::string& path, int node) {
    expectObject(j, path);
    checkKeys(j, path, {"position", "rotation", "scale"});
    NodeSpec& n = bp_->nodes[static_cast<size_t>(node)];
    if (j.contains("position")) n.position = expectVec3(j["position"], keyPath(path, "position"));
    if (j.contains("rotation")) n.rotation = expectVec3(j["rotation"], keyPath(path, "rotation"));
    if (j.contains("scale")) n.scale = expectVec3(j["scale"], keyPath(path, "scale"));
}

// Fields that the file does not mention are left out of the spec rather than filled in here, so
// the spec records only what was written.
ComponentSpec FileParser::parseComponent(const json& j, const std::string& path) {
    expectObject(j, path);
    checkKeys(j, path, {"type", "enabled", "fields"});
    if (!j.contains("type")) refuse(path, "expected the component's \"type\"");
    std::string tpath = keyPath(path, "type");
    std::string name = expectString(j["type"], tpath);
    const TypeInfo* t = registry().find(name);
    // Tested by C++ type rather than by name, and ahead of the other checks so that the message
    // can point to the object's "transform" key.
    if (t && t->cpp == std::type_index(typeid(Transform)))
        refuse(tpath, "every object has its Transform already; set it with the object's \"transform\"");
    if (!t) refuse(tpath, "expected a registered component type, found the unknown type " + quoteText(name));
    // Only placing needs a factory. A reference or an override may still name such a type, as
    // those match components through isA.
    if (!t->factory) refuse(tpath, "component type " + quoteText(name) + " cannot be placed: it is abstract");
    ComponentSpec c;
    c.type = t;
    if (j.contains("enabled")) c.enabled = expectBool(j["enabled"], keyPath(path, "enabled"));
    if (j.contains("fields")) parseFields(j["fields"], keyPath(path, "fields"), *t, c.fields);
    return c;
}

// Checks each key against the type's fields and converts the value by the field's declared type.
// Also used for overrides, where `into` already holds the template's values; fields not named here
// keep them.
void FileParser::parseFields(const json& j, const std::string& path, const TypeInfo& type,
                             std::vector<DataField>& into) {
    expectObject(j, path);
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string fpath = keyPath(path, it.key());
        const FieldInfo* f = type.field(it.key());
        if (!f) {
            std::vector<std::string> names;
            for (auto* fi : type.allFields()) names.push_back(fi->name);
            refuse(fpath, "type " + type.name + " has no field " + quoteText(it.key()) +
                              (names.empty() ? " (it has no fields)" : " (expected one of " + joinNames(names) + ")"));
        }
        // Must be set before convert(), which passes both on to the record check.
        ownerType_ = &type;
        ownerField_ = f->name;
        DataValue v = convert(it.value(), f->type, fpath);
        bool replaced = false;
        // Keeps one entry for each field name. If a template set speed to 5 and the override says
        // 8, the 5 is overwritten in place; appending would leave two values for one field.
        for (auto& [name, old] : into)
            if (name == f->name) {
                old = std::move(v);
                replaced = true;
                break;
            }
        if (!replaced) into.push_back({f->name, std::move(v)});
    }
}

// Turns one JSON value into a DataValue, led by the field's type and not by the shape of the JSON.
// Lists and records call it again for their parts, extending the path each time, so a fault deep
// inside is reported where it was written.
DataValue FileParser::convert(const json& j, const TypeDesc& t, const std::string& path) {
    DataValue d;
    switch (t.kind) {
        case Kind::Bool: d.plain = Value(expectBool(j, path)); break;
        case Kind::Int: {
            // An enum is stored as its position in enumNames and may be written as name or number.
            // With three names, the third name and the number 2 give the same value, and 3 is
            // refused. Names must match exactly, including case.
            if (!t.enumNames.empty()) {
                const int n = static_cast<int>(t.enumNames.size());
                std::string expected = "one of " + joinNames(t.enumNames, 40) + " (or 0 to " + std::to_string(n - 1) + ")";
                if (j.is_string()) {
                    for (int i = 0; i < n; ++i)
                        if (t.enumNames[static_cast<size_t>(i)] == j.get<std::string>()) {
                            d.plain = Value(i);
                            return d;
                        }
                    refuse(path, "expected " + expected + ", found " + found(j));
                }
                // Tested here although expectInt would refuse it too, so that the message lists
                // the allowed names.
                if (!j.is_number()) refuse(path, "expected " + expected + ", found " + found(j));
                int v = expectInt(j, path);
                if (v < 0 || v >= n) refuse(path, "expected " + expected + ", found " + found(j));
                d.plain = Value(v);
                break;
            }
            d.plain = Value(expectInt(j, path));
            break;
        }
        case Kind::Float: d.plain = Value(expectFloat(j, path)); break;
        case Kind::String: d.plain = Value(expectString(j, path)); break;
        case Kind::Vec2: {
            auto n = expectNumbers(j, path, 2, 2, "a list of 2 numbers [x, y]");
            d.plain = Value(Vec2{n[0], n[1]});
            break;
        }
        case Kind::Vec3: d.plain = Value(expectVec3(j, path)); break;
        case Kind::Vec4: {
            auto n = expectNumbers(j, path, 4, 4, "a list of 4 numbers [x, y, z, w]");
            d.plain = Value(Vec4{n[0], n[1], n[2], n[3]});
            break;
        }
        case Kind::Quat: {
            const char* what = "a rotation: Euler angles in degrees {\"euler\": [x, y, z]} or a quaternion [x, y, z, w]";
            if (j.is_object()) {
                checkKeys(j, path, {"euler"});
                if (!j.contains("euler")) refuse(path, std::string("expected ") + what + ", found " + found(j));
                d.plain = Value(Quat::euler(expectVec3(j["euler"], keyPath(path, "euler"))));
                break;
            }
            auto n = expectNumbers(j, path, 4, 4, what);
            // Summed in double: the square of a large float such as 1e30 would overflow a float
            // but is an ordinary double.
            double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2] + double(n[3]) * n[3]);
            // Written as !(len > ...) so that a NaN would be refused as well. Shorter quaternions
            // have no usable direction, and dividing by a zero length would give NaNs.
            if (!(len > 1e-6) || !std::isfinite(len)) refuse(path, "expected a quaternion of non-zero length, found all zeros");
            // Stored at unit length, so the file need not be exact: [0, 0, 0, 2] becomes [0, 0, 0,
            // 1].
            d.plain = Value(Quat(float(n[0] / len), float(n[1] / len), float(n[2] / len), float(n[3] / len)));
            break;
        }
        case Kind::Color: {
            const char* what = "a colour: [r, g, b], [r, g, b, a] or \"#rrggbb\" / \"#rrggbbaa\"";
            if (j.is_string()) {
                std::string s = j.get<std::string>();
                bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
                // Every character after '#' has to be a hex digit, because the stoi below would
                // throw on "zz" and stop early on "1z".
                for (size_t i = 1; ok && i < s.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
                if (!ok) refuse(path, std::string("expected ") + what + ", found " + found(j));
                // Two hex digits scaled to 0..1. "#ff8000" gives 255/255 = 1, 128/255 = about
                // 0.502 and 0, with alpha 1 because only the nine-character form carries one.
                auto byte = [&](size_t at) { return float(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f; };
                d.plain = Value(Color{byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f});
                break;
            }
            auto n = expectNumbers(j, path, 3, 4, what);
            // List numbers are taken as they are, without division by 255 or clamping; a missing
            // fourth number means alpha 1.
            d.plain = Value(Color{n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f});
            break;
        }
        case Kind::Object:
        case Kind::Component: return reference(j, t, path);
        case Kind::List: {
            if (!j.is_array()) refuse(path, "expected a list (" + t.describe() + "), found " + found(j));
            d.tag = DataValue::Tag::List;
            if (!t.elem) refuse(path, "the field's element type is not registered");
            // Elements are converted in order, so item i of the result belongs to element i of the
            // file. An empty list gives a List value without items.
            for (size_t i = 0; i < j.size(); ++i) d.items.push_back(convert(j[i], *t.elem, indexPath(path, i)));
            break;
        }
        case Kind::Record: {
            const RecordInfo* r = t.recordType();
            if (!r) refuse(path, "the field's record type is not registered");
            if (!j.is_object()) refuse(path, "expected an object (a " + r->name + " record), found " + found(j));
            d.tag = DataValue::Tag::Record;
            d.recordType = r->name;
            for (auto it = j.begin(); it != j.end(); ++it) {
                std::string fpath = keyPath(path, it.key());
                const FieldInfo* f = r->field(it.key());
                if (!f) {
                    std::vector<std::string> names;
                    for (auto& fi : r->fields) names.push_back(fi.name);
                    refuse(fpath, "record " + r->name + " has no field " + quoteText(it.key()) + " (expected one of " +
                                      joinNames(names) + ")");
                }
                // Only the fields present in the file are stored; missing ones are not an error at
                // this point.
                d.fields.push_back({f->name, convert(it.value(), f->type, fpath)});
            }
            // Runs after the record's own fields are converted, so the check sees values of the
            // right type, and inner records are checked before the one around them.
            if (r->check && ownerType_) checkRecord(*r, j, d, path);
            break;
        }
    }
    return d;
}

// Runs the check registered for the record type, handing it the component type and field the
// record sits in, and turns a reported fault into a refusal.
void FileParser::checkRecord(const RecordInfo& r, const json& j, const DataValue& d, const std::string& path) {
    // The check sees the plain values only: references are not resolved yet, and what they
    // point at is checked on its own.
    RecordValue plain{r.name, {}};
    // Lists and nested records are left out too, as they are not Plain either; a check cannot tell
    // such a field from one that is missing.
    for (const DataField& f : d.fields)
        if (f.value.tag == DataValue::Tag::Plain) plain.fields.push_back({f.name, f.value.plain});
    std::optional<RecordFault> fault = r.check(plain, *ownerType_, ownerField_);
    if (!fault) return;
    // Points at the faulty field when the file wrote it. If the fault concerns a field the file
    // left out, there is no such place, so the record's path is used.
    bool given = !fault->field.empty() && j.contains(fault->field);
    refuse(given ? keyPath(path, fault->field) : path, fault->message);
}

// Checks the form and the types of a reference but not its target, which may not exist yet. What
// is left to do goes into pending_ and the value returned is a placeholder for resolve().
DataValue FileParser::reference(const json& j, const TypeDesc& t, const std::string& path) {
    DataValue d;
    d.tag = t.kind == Kind::Object ? DataValue::Tag::ObjectRef : DataValue::Tag::ComponentRef;
    // Nothing is queued for null: the value keeps its reference tag and the default target, and
    // resolve() passes over it.
    if (j.is_null()) return d;  // none
    Pending p;
    p.jsonPath = path;
    p.componentRef = t.kind == Kind::Component;
    if (p.componentRef) {
        p.want = t.componentType();
        if (!p.want) refuse(path, "the field refers to a component type that is not registered");
    }
    const char* what = t.kind == Kind::Object
                           ? "an object reference: a path \"A/B\", {\"object\": \"A/B\"} or null"
                           : "a component reference: a path \"A/B\", {\"object\": \"A/B\", \"component\": \"Type\"} or null";
    if (j.is_string()) {
        p.path = j.get<std::string>();
    } else if (j.is_object()) {
        checkKeys(j, path, {"object", "component"});
        if (!j.contains("object")) refuse(path, std::string("expected ") + what + ", found an object without \"object\"");
        p.path = expectString(j["object"], keyPath(path, "object"));
        if (j.contains("component")) {
            std::string cpath = keyPath(path, "component");
            std::string name = expectString(j["component"], cpath);
            p.explicitType = registry().find(name);
            if (!p.explicitType) refuse(cpath, "expected a registered component type, found the unknown type " + quoteText(name));
            // The named type may narrow the field's type but not leave it: it has to be the wanted
            // type or one derived from it.
            if (p.want && !p.explicitType->isA(p.want))
                refuse(cpath, "expected a component of type " + p.want->name + ", found type " + quoteText(name));
        }
    } else {
        refuse(path, std::string("expected ") + what + ", found " + found(j));
    }
    if (p.path.empty()) refuse(path, "expected a path to an object, found an empty text (use null for none)");
    d.ref.node = kPendingNode;
    // The position the entry is about to take, so it has to be read before the push_back below.
    d.ref.component = static_cast<int>(pending_.size());
    pending_.push_back(std::move(p));
    return d;
}

// Walks up the parents and puts each name in front, so C under B under A gives "A/B/C". Ends at a
// root, whose parent is negative.
std::string FileParser::nodePath(int node) const {
    std::string p;
    for (int n = node; n >= 0; n = bp_->nodes[static_cast<size_t>(n)].parent)
        p = bp_->nodes[static_cast<size_t>(n)].name + (p.empty() ? "" : "/" + p);
    return p;
}

// Copies a template's nodes into this file's list, hangs the copy under `parent`, then applies
// what the placement changes. The order matters: root settings, overrides, and last the
// placement's own components and children.
int FileParser::parsePlacement(const json& j, const std::string& path, int parent) {
    checkKeys(j, path, {"template", "name", "tag", "active", "transform", "components", "children", "overrides"});
    std::string tpath = keyPath(path, "template");
    std::string name = expectString(j["template"], tpath);
    // Has to come before the cache look-up, since the name is passed on to the reader as it
    // stands.
    if (!isAcceptableTemplateName(name))
        refuse(tpath, "expected a template name without '/', '\\', '..' or control characters, found " + found(j["template"]));
    std::string error;
    std::shared_ptr<const Blueprint> t = cache_.get(name, error);
    if (!t) refuse(tpath, "template " + quoteText(name) + " cannot be placed: " + error);
    if (t->roots.size() != 1) refuse(tpath, "template " + quoteText(name) + " has no single root object");
    // Tested for the whole template before anything is copied, as the copy below does not go
    // through addNode and its limit.
    if (bp_->nodes.size() + t->nodes.size() > limits_.maxObjects)
        refuse(path, "the file makes more than " + std::to_string(limits_.maxObjects) + " objects");

    // Copy the template's tree; its references already point inside it, so they only move.
    const int offset = static_cast<int>(bp_->nodes.size());
    // Moves references by the same offset as the nodes, at every depth of lists and records. Null
    // references are negative and stay as they are. It is a std::function so that it can call
    // itself.
    std::function<void(DataValue&)> shift = [&](DataValue& v) {
        if ((v.tag == DataValue::Tag::ObjectRef || v.tag == DataValue::Tag::ComponentRef) && v.ref.node >= 0)
            v.ref.node += offset;
        for (auto& e : v.items) shift(e);
        for (auto& f : v.fields) shift(f.value);
    };
    // With 5 nodes already here, the template's nodes 0 and 1 become 5 and 6, and a link from 0 to
    // 1 becomes one from 5 to 6. The cached blueprint is const and shared, so changes are made to
    // the copies only.
    for (const NodeSpec& src : t->nodes) {
        NodeSpec n = src;
        if (n.parent >= 0) n.parent += offset;
        for (int& c : n.children) c += offset;
        for (auto& c : n.components)
            for (auto& f : c.fields) shift(f.value);
        bp_->nodes.push_back(std::move(n));
    }
    const int root = offset + t->roots[0];
    // The copied root still has the template's negative parent; this and the next lines link it
    // into the file's tree.
    bp_->nodes[static_cast<size_t>(root)].parent = parent;
    if (parent >= 0) bp_->nodes[static_cast<size_t>(parent)].children.push_back(root);
    else bp_->roots.push_back(root);

    // Valid only while no nodes are added. The steps down to the overrides add none, and
    // parseComponentsAndChildren, which does, gets the index instead. Renaming the root does not
    // disturb the template's inner references, as these are indices.
    NodeSpec& r = bp_->nodes[static_cast<size_t>(root)];
    if (j.contains("name")) r.name = expectObjectName(j["name"], keyPath(path, "name"));
    if (j.contains("tag")) {
        r.tag = expectString(j["tag"], keyPath(path, "tag"));
        if (r.tag.empty()) refuse(keyPath(path, "tag"), "expected a tag name, found an empty text");
    }
    if (j.contains("active")) r.active = expectBool(j["active"], keyPath(path, "active"));
    if (j.contains("transform")) parseTransform(j["transform"], keyPath(path, "transform"), root);
    if (j.contains("overrides")) {
        const json& os = j["overrides"];
        std::string opath = keyPath(path, "overrides");
        if (!os.is_array()) refuse(opath, "expected a list of overrides, found " + found(os));
        // Applied in list order, so when two overrides set the same thing the later one wins.
        for (size_t i = 0; i < os.size(); ++i) parseOverride(os[i], indexPath(opath, i), root, name);
    }
    // Comes after the overrides, so an override finds only what the template brought, and its
    // "index" does not count components added by the placement.
    parseComponentsAndChildren(j, path, root);
    return root;
}

// Changes one object of the placed copy and, if "component" is given, one component on it.
// References in its fields are queued by this parser, so their paths are looked up in the placing
// file, not in the template.
void FileParser::parseOverride(const json& j, const std::string& path, int root, const std::string& templateName) {
    expectObject(j, path);
    checkKeys(j, path, {"object", "active", "tag", "transform", "component", "index", "enabled", "fields"});
    std::string target;
    if (j.contains("object")) target = expectString(j["object"], keyPath(path, "object"));
    int node = bp_->findRelative(root, target);
    if (node < 0)
        refuse(keyPath(path, "object"), "template " + quoteText(templateName) + " has no object at " + quoteText(target));
    if (j.contains("active")) bp_->nodes[static_cast<size_t>(node)].active = expectBool(j["active"], keyPath(path, "active"));
    if (j.contains("tag")) {
        std::string tag = expectString(j["tag"], keyPath(path, "tag"));
        if (tag.empty()) refuse(keyPath(path, "tag"), "expected a tag name, found an empty text");
        bp_->nodes[static_cast<size_t>(node)].tag = tag;
    }
    if (j.contains("transform")) parseTransform(j["transform"], keyPath(path, "transform"), node);
    if (!j.contains("component")) {
        // Without a component these keys would have no target, so they are refused instead of
        // being ignored.
        for (const char* k : {"index", "enabled", "fields"})
            if (j.contains(k)) refuse(keyPath(path, k), "expected \"component\" to say which component this changes");
        return;
    }
    std::string cpath = keyPath(path, "component");
    std::string typeName = expectString(j["component"], cpath);
    const TypeInfo* want = registry().find(typeName);
    if (!want) refuse(cpath, "expected a registered component type, found the unknown type " + quoteText(typeName));
    int wanted = 0;
    if (j.contains("index")) {
        wanted = expectInt(j["index"], keyPath(path, "index"));
        if (wanted < 0) refuse(keyPath(path, "index"), "expected a component number from 0, found " + found(j["index"]));
    }
    // This reference and the pointer taken from it stay valid to the end, because parseFields adds
    // neither nodes nor components.
    auto& comps = bp_->nodes[static_cast<size_t>(node)].components;
    ComponentSpec* spec = nullptr;
    int seen = 0;
    for (auto& c : comps)
        if (c.type->isA(want) && seen++ == wanted) {
            spec = &c;
            break;
        }
    if (!spec)
        refuse(cpath, "object " + quoteText(nodePath(node)) + " of template " + quoteText(templateName) + " has no " +
                          (wanted ? "component number " + std::to_string(wanted) + " of type " : "component ") + typeName);
    if (j.contains("enabled")) spec->enabled = expectBool(j["enabled"], keyPath(path, "enabled"));
    // Uses the component's actual type, so an override that names a base type can still set fields
    // of the derived one.
    if (j.contains("fields")) parseFields(j["fields"], keyPath(path, "fields"), *spec->type, spec->fields);
}

// Replaces a pending reference by node and component indices, and goes down into lists and
// records. References copied from a template have a real node index already and are left alone.
void FileParser::resolve(DataValue& v) {
    if ((v.tag == DataValue::Tag::ObjectRef || v.tag == DataValue::Tag::ComponentRef) && v.ref.node == kPendingNode) {
        const Pending& p = pending_[static_cast<size_t>(v.ref.component)];
        int node = bp_->findPath(p.path);
        if (node < 0) refuse(p.jsonPath, "dangling reference: this file has no object at " + quoteText(p.path));
        const auto& comps = bp_->nodes[static_cast<size_t>(node)].components;
        auto find = [&](const TypeInfo* type) {
            // The Transform is not in the component list, as parseComponent refuses it, so it has
            // its own marker instead of a position.
            if (type->cpp == std::type_index(typeid(Transform))) return RefTarget::kTransform;
            // The first match in list order wins when an object has several components of the
            // type.
            for (size_t i = 0; i < comps.size(); ++i)
                if (comps[i].type->isA(type)) return static_cast<int>(i);
            return RefTarget::kObject;
        };
        v.ref.node = node;
        v.ref.component = RefTarget::kObject;
        // An object reference with a "component" key goes through the search only to prove that
        // the component is there; its target remains the object itself.
        if (p.componentRef || p.explicitType) {
            const TypeInfo* type = p.explicitType ? p.explicitType : p.want;
            int c = find(type);
            if (c == RefTarget::kObject)
                refuse(p.jsonPath, "dangling reference: object " + quoteText(p.path) + " has no component of type " + type->name);
            if (p.componentRef) v.ref.component = c;
        }
    }
    for (auto& e : v.items) resolve(e);
    for (auto& f : v.fields) resolve(f.value);
}

// Visits all nodes, copied ones included, since overrides may have put new pending references into
// them.
void FileParser::resolveAll() {
    for (auto& n : bp_->nodes)
        for (auto& c : n.components)
            for (auto& f : c.fields) resolve(f.value);
}

// The one place where exceptions become an error text. `error` is cleared first, so it is empty
// after a success; on failure the result is null and the half-built blueprint is dropped.
std::shared_ptr<const Blueprint> load(const std::string& text, const std::string& file, const TemplateReader& templates,
                                      std::string& error, const LoadLimits& limits, bool isTemplate) {
    error.clear();
    try {
        TemplateCache cache(templates, limits);
        FileParser p(file, cache, limits);
        return p.parse(text, isTemplate);
    } catch (const Refusal& r) {
        error = r.message;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it. Refusal
        // is not derived from std::exception and needs its own handler.
        error = file + ": $: the file needs more memory than there is";
    } catch (const std::exception& e) {
        error = file + ": $: " + e.what();
    }
    return nullptr;
}

}  // namespace

// Limits a name to 1 to 200 bytes. ".." is refused anywhere in it, so "door..old" fails too, not
// just a name made of dots.
bool isAcceptableTemplateName(const std::string& name) {
    return !name.empty() && name.size() <= 200 && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find("..") == std::string::npos && !hasControl(name);
}

std::shared_ptr<const Blueprint> loadSceneText(const std::string& text, const std::string& file,
                                               const TemplateReader& templates, std::string& error,
                                               const LoadLimits& limits) {
    return load(text, file, templates, error, limits, false);
}

// Checks a template by itself, under the same rules as one met through a placement: the text must
// have its root under "object".
std::shared_ptr<const Blueprint> loadTemplateText(const std::string& text, const std::string& file,
                                                  const TemplateReader& templates, std::string& error,
                                                  const LoadLimits& limits) {
    return load(text, file, templates, error, limits, true);
}

// Reads a file of at most maxBytes into `text`. `error` is written only on failure, so it should
// not be used to tell success; the return value does that.
bool readTextFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        error = path + ": the file does not exist";
        return false;
    }
    // Directories, pipes and devices are turned away before their size is asked for, as it would
    // not mean a byte count. status() follows symbolic links, so a link to a regular file is
    // accepted.
    if (!fs::is_regular_file(status)) {
        error = path + ": not a regular file";
        return false;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        error = path + ": cannot read the file: " + ec.message();
        return false;
    }
    // Compared before any memory is set aside for the content, so an oversized file costs nothing.
    // A file of exactly maxBytes passes.
    if (size > maxBytes) {
        error = path + ": $: the file is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    // Binary mode keeps the bytes as they are on disk; translated line ends on Windows would make
    // the count differ from file_size.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the file";
        return false;
    }
    text.assign(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // Cuts off the unused zeros if the file became shorter after its size was taken. Such a short
    // read sets the end and fail bits but not bad(), so it counts as a success.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        error = path + ": cannot read the file";
        return false;
    }
    return true;
}

}  // namespace eng::data
