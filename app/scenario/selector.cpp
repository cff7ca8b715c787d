/*
 * Resolves a selector to one game object, or to nullptr with a reason. A "path:" selector is
 * searched by walk from the roots of the loaded scenes, going back to later namesakes when a
 * branch fails. In the other forms the part before the first '/' picks a starting object through a
 * tag, name or component type, and step then goes down one child per remaining part. The two
 * routes share split and childIndex, so "#K" means the same in both.
 */
#include "app/scenario/selector.hpp"

#include <charconv>

#include "engine/core/registry.hpp"

namespace scenario {

namespace {

// Returns at least one part, even for an empty string, so parts[0] exists for callers. Empty parts
// are kept: "A//B" gives "A", "" and "B".
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t slash = s.find('/', start);
        out.push_back(s.substr(start, slash - start));
        if (slash == std::string::npos) return out;
        start = slash + 1;
    }
}

// "#12" gives 12. "#", "#-1" and "#1x" are refused and so are matched as plain names; k may have
// been overwritten by then, so use it only on true.
bool childIndex(const std::string& part, int& k) {
    if (part.size() < 2 || part[0] != '#') return false;
    auto r = std::from_chars(part.data() + 1, part.data() + part.size(), k);
    return r.ec == std::errc() && r.ptr == part.data() + part.size() && k >= 0;
}

// Follows one step from `from`; nullptr with the reason.
eng::GameObject* step(eng::GameObject* from, const std::string& part, const std::string& shown, std::string& error) {
    // The index form is tried first, so a child whose name is literally "#0" cannot be picked by
    // that name.
    int k = 0;
    if (childIndex(part, k)) {
        if (eng::GameObject* c = from->child(k)) return c;
        error = "'" + shown + "' has no child #" + std::to_string(k) + " (it has " + std::to_string(from->childCount()) + ")";
        return nullptr;
    }
    for (auto& c : from->children())
        if (c->name() == part) return c.get();
    error = "'" + shown + "' has no child named '" + part + "'";
    return nullptr;
}

// A path from the roots, the first match winning and later namesakes tried when an earlier one
// has no such descendant (as the engine's path look-up does).
eng::GameObject* walk(const std::vector<eng::GameObject*>& candidates, const std::vector<std::string>& parts, size_t i) {
    auto children = [](eng::GameObject* o) {
        std::vector<eng::GameObject*> out;
        for (auto& c : o->children()) out.push_back(c.get());
        return out;
    };
    int k = 0;
    if (childIndex(parts[i], k)) {
        // At the top level K counts through the roots of the loaded scenes together, not per
        // scene.
        if (static_cast<size_t>(k) >= candidates.size()) return nullptr;
        eng::GameObject* o = candidates[static_cast<size_t>(k)];
        return i + 1 == parts.size() ? o : walk(children(o), parts, i + 1);
    }
    for (eng::GameObject* o : candidates) {
        if (o->name() != parts[i]) continue;
        if (i + 1 == parts.size()) return o;
        // With two roots named A, of which only the second has a child B, "A/B" fails under the
        // first and is found under the second.
        if (eng::GameObject* found = walk(children(o), parts, i + 1)) return found;
    }
    return nullptr;
}

}  // namespace

// `error` is written only on failure, so test the returned pointer, not the text.
eng::GameObject* select(const eng::Engine& engine, const std::string& selector, std::string& error) {
    if (selector.rfind("path:", 0) == 0) {
        std::string path = selector.substr(5);
        if (!path.empty() && path[0] == '/') path = path.substr(1);
        if (path.empty()) {
            error = "'" + selector + "' names no path";
            return nullptr;
        }
        std::vector<eng::GameObject*> roots;
        for (eng::Scene* s : engine.loadedScenes())
            for (auto& r : s->roots()) roots.push_back(r.get());
        if (eng::GameObject* o = walk(roots, split(path), 0)) return o;
        error = "no object at '" + path + "'";
        return nullptr;
    }
    // The cut comes before the prefix is read, so "name:A/B" means child B of the object named A,
    // not an object named "A/B".
    std::vector<std::string> parts = split(selector);
    const std::string& base = parts[0];
    eng::GameObject* found = nullptr;
    if (base.rfind("tag:", 0) == 0) {
        found = engine.findWithTag(base.substr(4));
        if (!found) error = "no active object is tagged '" + base.substr(4) + "'";
    } else if (base.rfind("name:", 0) == 0) {
        found = engine.findAnyByName(base.substr(5));
        if (!found) error = "no object is named '" + base.substr(5) + "'";
    } else {
        // Only the first colon separates, so NAME may hold more of them. With no colon, substr
        // takes the whole part as the type.
        size_t colon = base.find(':');
        std::string typeName = base.substr(0, colon);
        const eng::TypeInfo* type = eng::registry().find(typeName);
        if (!type) {
            error = "'" + base + "' is no selector: '" + typeName +
                    "' is not a registered type (selectors: tag:TAG, name:NAME, path:A/B, TYPE, TYPE:NAME)";
            return nullptr;
        }
        bool byName = colon != std::string::npos;
        std::string name = byName ? base.substr(colon + 1) : std::string();
        engine.forEachObject(
            [&](eng::GameObject& o) {
                // The callback cannot stop the visit, so testing `found` is what keeps the first
                // match from being replaced by later ones.
                if (found || (byName && o.name() != name)) return;
                if (o.getComponent(typeName)) found = &o;
            },
            true);
        if (!found)
            error = byName ? "no object named '" + name + "' has a " + typeName + " component"
                           : "no object has a " + typeName + " component";
    }
    if (!found) return nullptr;
    std::string shown = base;
    // Unlike walk, this does not go back: if the chosen object lacks the child, later objects
    // matching the base are not tried.
    for (size_t i = 1; i < parts.size(); ++i) {
        found = step(found, parts[i], shown, error);
        if (!found) return nullptr;
        shown += "/" + parts[i];
    }
    return found;
}

}  // namespace scenario
