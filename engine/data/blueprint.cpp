/*
 * Turns checked node data into live objects and resolves paths to node numbers. Building takes two
 * passes: buildNode makes a tree of objects and components and notes their pointers in Built, then
 * applyFields converts each stored value and sets it. The split lets a reference point forward or
 * into another root, since its target exists by the time fields are set. Nodes refer to each other
 * by index into `nodes`, and Built is laid out by the same indices.
 */
#include "engine/data/blueprint.hpp"

#include <charconv>

#include "engine/core/log.hpp"

namespace eng::data {

// Both vectors run parallel to `nodes`. The pointers do not own anything, and an object stays null
// when its node is outside the tree being built.
struct Blueprint::Built {
    std::vector<GameObject*> objects;
    std::vector<std::vector<Component*>> components;
};

namespace {

// Empty parts are kept, so "A//B" gives "A", "" and "B". For the last part `slash` is npos, and
// substr cuts the oversized length at the end of the text.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        out.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return out;
}

// "#K": the child (or root) number K.
bool indexSegment(const std::string& s, size_t& out) {
    // The digits must fill the rest of the segment: "#12" gives 12, while "#", "#1a" or a number
    // too large for size_t is treated as an ordinary name.
    if (s.size() < 2 || s[0] != '#') return false;
    auto r = std::from_chars(s.data() + 1, s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Like the engine's path look-up: the first match wins, trying later namesakes when an earlier
// one has no such descendant.
static int walk(const Blueprint& bp, const std::vector<int>& candidates, const std::vector<std::string>& segs, size_t i) {
    if (i == segs.size()) return -2;  // unreachable: callers stop one segment early
    size_t k = 0;
    // Numbers are tried before names, so a node actually named "#0" can't be reached by its name.
    // A number picks exactly one candidate, so there is no second try if the rest of the path
    // fails below it.
    if (indexSegment(segs[i], k)) {
        if (k >= candidates.size()) return -1;
        int n = candidates[k];
        if (i + 1 == segs.size()) return n;
        return walk(bp, bp.nodes[static_cast<size_t>(n)].children, segs, i + 1);
    }
    // With two roots named "A" where only the second has a child "B", "A/B" fails under the first
    // and goes on to the second.
    for (int n : candidates) {
        if (bp.nodes[static_cast<size_t>(n)].name != segs[i]) continue;
        if (i + 1 == segs.size()) return n;
        int found = walk(bp, bp.nodes[static_cast<size_t>(n)].children, segs, i + 1);
        if (found >= 0) return found;
    }
    return -1;
}

int Blueprint::findPath(const std::string& path) const {
    if (path.empty()) return -1;
    return walk(*this, roots, splitPath(path), 0);
}

int Blueprint::findRelative(int from, const std::string& path) const {
    if (from < 0 || static_cast<size_t>(from) >= nodes.size()) return -1;
    if (path.empty()) return from;
    return walk(*this, nodes[static_cast<size_t>(from)].children, splitPath(path), 0);
}

// Works depth first, and each parent takes ownership of its finished children. Pointers noted in
// `built` stay valid because the objects live on the heap and only their unique_ptr moves.
std::unique_ptr<GameObject> Blueprint::buildNode(int index, Built& built) const {
    const NodeSpec& n = nodes[static_cast<size_t>(index)];
    auto obj = std::make_unique<GameObject>(n.name);
    obj->setTag(n.tag);
    obj->setActive(n.active);  // no hooks: the object is in no running scene yet
    Transform& t = obj->transform();
    t.setLocalPosition(n.position);
    t.setLocalEulerAngles(n.rotation);
    t.setLocalScale(n.scale);
    built.objects[static_cast<size_t>(index)] = obj.get();
    auto& comps = built.components[static_cast<size_t>(index)];
    for (const ComponentSpec& c : n.components) {
        auto made = c.type->factory();
        made->setEnabled(c.enabled);
        // Components are noted in the order of their specs, which is what RefTarget::component and
        // applyFields index by.
        comps.push_back(obj->addComponent(std::move(made)));
    }
    for (int child : n.children) obj->adoptChild(buildNode(child, built));
    return obj;
}

// Recurses through lists and records, replacing each node reference with a weak reference to the
// object built for it.
static Value toValue(const DataValue& d, const std::vector<GameObject*>& objects,
                     const std::vector<std::vector<Component*>>& components) {
    switch (d.tag) {
        case DataValue::Tag::Plain: return d.plain;
        case DataValue::Tag::ObjectRef: {
            // A reference becomes an empty value when it is "none" or when its node was not built,
            // as happens when a detached tree points into another root.
            GameObject* o = d.ref.node >= 0 ? objects[static_cast<size_t>(d.ref.node)] : nullptr;
            return o ? Value(Ref<GameObject>(o)) : Value();
        }
        case DataValue::Tag::ComponentRef: {
            if (d.ref.node < 0) return Value();
            GameObject* o = objects[static_cast<size_t>(d.ref.node)];
            if (!o) return Value();
            // The transform is not among the noted components, so it has its own marker. Any other
            // value must be a valid index into the node's components; kObject has no meaning under
            // this tag.
            Component* c = d.ref.component == RefTarget::kTransform
                               ? static_cast<Component*>(&o->transform())
                               : components[static_cast<size_t>(d.ref.node)][static_cast<size_t>(d.ref.component)];
            return Value(Ref<Component>(c));
        }
        case DataValue::Tag::List: {
            ValueList out;
            out.reserve(d.items.size());
            for (auto& e : d.items) out.push_back(toValue(e, objects, components));
            return Value(std::move(out));
        }
        case DataValue::Tag::Record: {
            RecordValue r;
            r.type = d.recordType;
            for (auto& f : d.fields) r.fields.push_back({f.name, toValue(f.value, objects, components)});
            return Value(std::move(r));
        }
    }
    return Value();
}

void Blueprint::applyFields(const Built& built) const {
    // After every object exists, so references anywhere in the tree have their targets.
    for (size_t i = 0; i < nodes.size(); ++i) {
        // buildDetached makes one tree only, so nodes of the other roots have no object to fill.
        if (!built.objects[i]) continue;
        const auto& specs = nodes[i].components;
        for (size_t c = 0; c < specs.size(); ++c) {
            Component* comp = built.components[i][c];
            for (auto& [name, value] : specs[c].fields) {
                const FieldInfo* f = specs[c].type->field(name);
                // The loader checked every value against the registry; a refusal here means the
                // registry changed between loading and building.
                if (!f || !f->set(comp, toValue(value, built.objects, built.components)))
                    log::error("Field ", specs[c].type->name, ".", name, " of '", nodes[i].name,
                               "' could not be set: its registration changed after the file was read");
            }
        }
    }
}

// Fields wait until every root is built, so that references between roots find their targets.
void Blueprint::instantiate(Scene& scene) const {
    Built built;
    built.objects.assign(nodes.size(), nullptr);
    built.components.resize(nodes.size());
    for (int r : roots) scene.addRoot(buildNode(r, built));
    applyFields(built);
}

// Built is sized for all nodes although one tree is made, so node numbers can be used unchanged.
// `root` is an index into `nodes`, not a position in `roots`.
std::unique_ptr<GameObject> Blueprint::buildDetached(int root) const {
    Built built;
    built.objects.assign(nodes.size(), nullptr);
    built.components.resize(nodes.size());
    auto obj = buildNode(root, built);
    applyFields(built);
    return obj;
}

}  // namespace eng::data
