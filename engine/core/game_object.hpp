#pragma once
// A scene object: name, tag, activation, a place in the hierarchy, and components. Children are
// owned by their parent and root objects by their scene; objects that belong to no scene are
// templates (resources) and run no hooks.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/transform.hpp"
#include "engine/core/value.hpp"

namespace eng {

class Scene;

class GameObject : public Object {
public:
    // Past this many children of one object, removing or reordering them one at a time costs
    // time that grows with the square of their number: adoptChild logs it once per object.
    static constexpr int kChildrenBound = 10000;

    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() const { return *transform_; }
    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int index) const;
    GameObject* findChild(const std::string& name) const;  // direct child; "A/B" walks a path
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    int siblingIndex() const;
    // Moves this object under `parent` (nullptr: to the root of its scene).
    void setParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* root();
    // "A/B/C" from the root object.
    std::string path() const;
    Scene* scene() const { return scene_; }
    // True once destruction was requested (the object still exists until the end of the frame).
    bool destroying() const { return destroyQueued_; }

    template <class T, class... A>
    T* addComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(addComponent(std::make_unique<T>(std::forward<A>(args)...)));
    }
    Component* addComponent(std::unique_ptr<Component> c);
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (!c->life().destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->life().destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && scene_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    // By registered type name (base types match too).
    Component* getComponent(const std::string& typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the action `name` on every component of this object that has it. Unknown: nothing.
    // Returns how many components received it.
    int sendMessage(const std::string& name, const Value& arg = {});

    // Engine internals.
    void setSceneRecursive(Scene* s);
    void adoptChild(std::unique_ptr<GameObject> child, int index = -1);
    std::unique_ptr<GameObject> releaseChild(GameObject* child);
    void markDestroyQueued() { destroyQueued_ = true; }
    void removeComponentNow(Component* c);
    // Runs awake/onEnable (or onDisable) for this subtree after its activity changed.
    void propagateActivation(bool nowActive);

private:
    friend class Scene;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && scene_ && !activeInHierarchy()) return;
        for (auto* t : getComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    bool warnedChildren_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::size_t rootSlot_ = 0;  // index in its scene's root list while it is a root
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace eng
