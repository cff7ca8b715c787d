/*
 * Keeps the ownership tree of scene objects and decides when component hooks run. Ownership moves
 * as unique_ptr between a parent's child list and the scene's root list, while parent_ is a plain
 * back pointer updated along with it. Changes of activity made by setActive or setParent end in
 * propagateActivation, which walks the subtree once the caller has seen that the scene is running.
 * Hooks may destroy, move or switch objects, so the loops that call them work on Ref snapshots and
 * check again at each step.
 */
#include "engine/core/game_object.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace eng {

// The Transform is created first and transform_ points to it without owning it, so transform() can
// dereference without a check.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->attach(this);
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children are destroyed before this object's own components, and both lists are emptied from
    // the back, so the Transform added by the constructor outlives the components added after it.
    markDead();
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

static bool running(const GameObject* o) { return o->scene() && o->scene()->running(); }

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    // Under an inactive parent was and now are both false, so only the flag changes and no hook
    // runs until the parent is switched on.
    if (was != now && running(this) && !destroyQueued_) propagateActivation(now);
}

void GameObject::propagateActivation(bool nowActive) {
    // Hooks can add or remove components or destroy this object, which would invalidate a loop
    // over components_ itself.
    Ref<GameObject> self(this);
    std::vector<Ref<Component>> comps;
    comps.reserve(components_.size());
    for (auto& c : components_) comps.emplace_back(c.get());
    if (nowActive) {
        for (auto& c : comps) {
            if (!self || !activeInHierarchy()) return;  // a hook switched us off again
            if (c) c->runAwakeIfNeeded();
        }
    } else {
        for (auto& c : comps) {
            if (!self) return;
            if (c && c->life().enableCalled) {
                // Cleared before the hook, so that a nested deactivation started inside onDisable
                // does not call it a second time.
                c->lifeState().enableCalled = false;
                c->onDisable();
            }
        }
        if (!self) return;
        if (Engine* e = Engine::currentPtr()) e->onObjectDeactivated(*this);
    }
    std::vector<Ref<GameObject>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids) {
        if (!self) return;
        // A child whose own flag is off was inactive before and stays so. The other tests skip a
        // child that a hook has moved elsewhere, and stop the walk's effect if a hook has switched
        // this object back.
        if (k && k->activeSelf_ && k->parent_ == this && activeInHierarchy() == nowActive) k->propagateActivation(nowActive);
    }
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

GameObject* GameObject::findChild(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& ch : children_) {
        if (ch->name_ != first) continue;
        if (slash == std::string::npos) return ch.get();
        // For "A/B" each child named A is searched for B. If one has none, the loop goes on, so a
        // later sibling with the same name can still match.
        if (GameObject* g = ch->findChild(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

int GameObject::siblingIndex() const {
    // With neither parent nor scene, children_ only gives the reference something to bind to: this
    // object is not in it, and the result is 0.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots() : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const GameObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

void GameObject::setSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& ch : children_) ch->setSceneRecursive(s);
}

void GameObject::adoptChild(std::unique_ptr<GameObject> child, int index) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    // An index outside 0 to childCount() appends; one equal to childCount() does the same through
    // insert.
    if (index < 0 || index > childCount())
        children_.push_back(std::move(child));
    else
        children_.insert(children_.begin() + index, std::move(child));
    raw->setSceneRecursive(scene_);
    if (childCount() > kChildrenBound && !warnedChildren_) {
        warnedChildren_ = true;
        log::warn("'", name_, "' holds more than ", kChildrenBound, " children: removing or reordering them one at a time ",
                  "slows down with the square of their number; spread them over several parents");
    }
}

// Ownership passes to the caller, or null comes back if child is not a direct child. scene_ is
// left as it was, which setParent relies on.
std::unique_ptr<GameObject> GameObject::releaseChild(GameObject* child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == child) {
            auto out = std::move(*it);
            children_.erase(it);
            out->parent_ = nullptr;
            return out;
        }
    }
    return nullptr;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // The walk starts at newParent itself, so parenting an object to itself is refused too. A
    // cycle would make root() and path() loop forever.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            log::error("Cannot parent '", name_, "' under its own descendant '", newParent->name(), "'");
            return;
        }
    // Pose and activity are read before the move, because both can depend on the old parent.
    Vec3 pos = transform_->position();
    Quat rot = transform_->rotation();
    bool was = activeInHierarchy();
    bool wasRunning = running(this);
    std::unique_ptr<GameObject> self;
    if (parent_)
        self = parent_->releaseChild(this);
    else if (scene_)
        self = scene_->releaseRoot(this);
    if (!self) {
        log::error("setParent: '", name_, "' is not owned by a scene or parent");
        return;
    }
    if (newParent) {
        newParent->adoptChild(std::move(self));
    } else {
        // A null newParent got past the first test, so the object came from a parent, and scene_
        // still names the scene it belongs to.
        Scene* s = scene_;
        if (s) s->addRoot(std::move(self));
        else self.release();  // unreachable: an object without a scene or parent has no owner here
    }
    if (worldPositionStays) {
        transform_->setPosition(pos);
        transform_->setRotation(rot);
    }
    bool now = activeInHierarchy();
    // The !wasRunning case covers an object moved from a template into a running scene: its
    // activity may be unchanged, yet its hooks have not run.
    if (running(this) && (was != now || !wasRunning) && !destroyQueued_) propagateActivation(now);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->attach(this);
    components_.push_back(std::move(c));
    // Awake runs before the caller gets the pointer back if the object is live; otherwise it waits
    // for a later activation.
    if (running(this) && activeInHierarchy() && !destroyQueued_) raw->runAwakeIfNeeded();
    return raw;
}

Component* GameObject::getComponent(const std::string& typeName) const {
    const TypeInfo* want = registry().find(typeName);
    if (!want) return nullptr;
    for (auto& c : components_) {
        // A component marked as destroyed stays in the list until it is removed, so lookups have
        // to skip it.
        if (c->life().destroyed) continue;
        const TypeInfo* t = c->typeInfo();
        if (t && t->isA(want)) return c.get();
    }
    return nullptr;
}

int GameObject::sendMessage(const std::string& name, const Value& arg) {
    Ref<GameObject> self(this);
    std::vector<Ref<Component>> comps;
    for (auto& c : components_) comps.emplace_back(c.get());
    int n = 0;
    for (auto& c : comps) {
        if (!self) break;
        // An earlier action may have destroyed this component. Those added during the message are
        // not in the snapshot and do not receive it.
        if (!c || c->life().destroyed) continue;
        const TypeInfo* t = c->typeInfo();
        if (!t || !t->action(name)) continue;
        if (callAction(*c, name, arg)) ++n;
    }
    return n;
}

// Erasing the entry destroys the component at once, and an unknown pointer is ignored. It must not
// be given the Transform, which transform_ still points to.
void GameObject::removeComponentNow(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

}  // namespace eng
