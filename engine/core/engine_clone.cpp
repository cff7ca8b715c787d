// Copies of objects and templates: every registered field is copied through the registry, and
// references into the copied tree are pointed into the copy.
#include <map>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

// Makes new objects: empty ones in the active scene, and copies of an object or template. A copy
// takes two passes: cloneShape builds the tree with its components and notes in a table which new
// object stands for which original, then instantiateImpl copies the fields, passing each value
// through remap, which swaps references by that table. Only after that is the copy attached,
// placed and woken.
GameObject* Engine::createObject(const std::string& name) { return active_->createObject(name); }

namespace {
using RemapTable = std::map<const Object*, Object*>;

// Goes down through lists and records, so a nested reference is found too. A reference to
// something outside the copied tree is not in the table and comes back unchanged.
Value remap(const Value& v, const RemapTable& table) {
    if (auto* o = v.as<Ref<GameObject>>()) {
        auto it = table.find(o->get());
        return it == table.end() ? v : Value(Ref<GameObject>(static_cast<GameObject*>(it->second)));
    }
    if (auto* c = v.as<Ref<Component>>()) {
        auto it = table.find(c->get());
        return it == table.end() ? v : Value(Ref<Component>(static_cast<Component*>(it->second)));
    }
    if (auto* l = v.as<ValueList>()) {
        ValueList out;
        out.reserve(l->size());
        for (auto& e : *l) out.push_back(remap(e, table));
        return Value(std::move(out));
    }
    if (auto* r = v.as<RecordValue>()) {
        RecordValue out;
        out.type = r->type;
        for (auto& e : r->fields) out.fields.push_back({e.name, remap(e.value, table)});
        return Value(std::move(out));
    }
    return v;
}

std::unique_ptr<GameObject> cloneShape(const GameObject& src, RemapTable& table,
                                       std::vector<std::pair<const Component*, Component*>>& pairs) {
    auto dst = std::make_unique<GameObject>(src.name());
    dst->setTag(src.tag());
    dst->setActive(src.activeSelf());
    Transform& st = src.transform();
    Transform& dt = dst->transform();
    dt.setLocalPosition(st.localPosition());
    dt.setLocalRotation(st.localRotation());
    dt.setLocalScale(st.localScale());
    table[&src] = dst.get();
    table[&st] = &dt;
    for (auto& c : src.components()) {
        // The transform came with the new object and was set above, so it is neither made again
        // nor put in pairs.
        if (c.get() == &st || c->life().destroyed) continue;
        const TypeInfo* t = c->typeInfo();
        if (!t || !t->factory) {
            log::error("Cannot copy component ", c->typeName(), " of '", src.name(), "': its type is not registered");
            continue;
        }
        auto copy = t->factory();
        copy->setEnabled(c->enabled());
        Component* raw = dst->addComponent(std::move(copy));
        table[c.get()] = raw;
        pairs.push_back({c.get(), raw});
    }
    for (auto& ch : src.children()) dst->adoptChild(cloneShape(*ch, table, pairs));
    return dst;
}
}  // namespace

GameObject* Engine::instantiate(const GameObject& original, GameObject* parent) {
    return instantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Engine::instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                                GameObject* parent) {
    return instantiateImpl(original, parent, &position, &rotation);
}

GameObject* Engine::instantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                                    const Quat* rotation) {
    RemapTable table;
    std::vector<std::pair<const Component*, Component*>> pairs;
    auto copy = cloneShape(original, table, pairs);
    // Runs after the whole tree is cloned, because a field of the root may refer to a child's
    // component, whose table entry must exist by now.
    for (auto& [src, dst] : pairs)
        for (const FieldInfo* f : dst->typeInfo()->allFields()) f->set(dst, remap(f->get(src), table));
    // Only the top object is renamed: copying Coin with a child Glow gives Coin(Clone) with a
    // child Glow.
    copy->setName(original.name() + "(Clone)");
    GameObject* raw = copy.get();
    if (parent)
        parent->adoptChild(std::move(copy));
    else
        active_->addRoot(std::move(copy));
    // Placed before its hooks run, so awake sees where it is.
    if (position) raw->transform().setPosition(*position);
    if (rotation) raw->transform().setRotation(*rotation);
    // A copy under an inactive parent, or in a tree that belongs to no running scene, is not woken
    // here.
    if (raw->scene() && raw->scene()->running() && raw->activeInHierarchy()) raw->propagateActivation(true);
    return raw;
}

}  // namespace eng
