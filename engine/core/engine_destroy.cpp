// Destruction: at the end of the frame, after a delay in game time, or at once. Every component
// of a destroyed subtree gets onDestroy (if it woke), and its routines and pending calls end.
#include <algorithm>
#include <functional>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

// Ends the life of objects and components. A destroy call only queues its target, or files it in
// timedDestroys_ with a due time; processDestroyQueue, run near the end of the frame, queues the
// due ones and empties the queues, components before objects. destroyImmediate and scene switches
// go straight to destroyObjectNow. Hooks run along the way and may destroy other things, so
// targets are held as Refs and tested again before use.
void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying()) return;
    if (delay > 0) {
        // The target is not marked, so a later call without delay can still take it sooner. Asked
        // at time 10 with delay 2, it falls due at 12.
        timedDestroys_.push_back({Ref<Object>(obj), false, time_.time + delay});
        return;
    }
    obj->markDestroyQueued();
    destroyQueue_.emplace_back(obj);
}

void Engine::destroy(Component* c, float delay) {
    if (!c || c->life().destroyQueued) return;
    if (c == &c->gameObject().transform()) {
        log::error("The Transform of '", c->gameObject().name(), "' cannot be removed; destroy the object instead");
        return;
    }
    if (delay > 0) {
        timedDestroys_.push_back({Ref<Object>(c), true, time_.time + delay});
        return;
    }
    c->lifeState().destroyQueued = true;
    componentDestroyQueue_.emplace_back(c);
}

void Engine::destroyImmediate(GameObject* obj) {
    if (obj) destroyObjectNow(obj);
}

void Engine::destroyComponentNow(Component* c) {
    // The hooks below may free c, and life refers to its state, so ref is tested after each hook
    // before either is used again.
    Ref<Component> ref(c);
    GameObject& owner = c->gameObject();
    Component::LifeState& life = c->lifeState();
    if (life.enableCalled) {
        life.enableCalled = false;
        c->onDisable();
    }
    if (!ref) return;
    scheduler_.stopAllOf(c);
    scheduler_.cancelInvokes(c, nullptr);
    if (life.awoken && !life.destroyed) {
        // Set before the hook, so a nested destruction of the same component does not call
        // onDestroy again.
        life.destroyed = true;
        c->onDestroy();
    }
    if (!ref) return;
    life.destroyed = true;
    owner.removeComponentNow(c);
}

void Engine::destroyObjectNow(GameObject* obj) {
    Ref<GameObject> ref(obj);
    obj->markDestroyQueued();
    if (obj->scene() && obj->scene()->running() && obj->activeInHierarchy()) obj->propagateActivation(false);
    if (!ref) return;
    // onDestroy for the whole subtree, parents first.
    std::vector<Ref<Component>> comps;
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        o.markDestroyQueued();
        for (auto& c : o.components()) comps.emplace_back(c.get());
        for (auto& ch : o.children()) collect(*ch);
    };
    collect(*obj);
    for (auto& c : comps) {
        if (!c) continue;
        scheduler_.stopAllOf(c.get());
        scheduler_.cancelInvokes(c.get(), nullptr);
        if (c->life().awoken && !c->life().destroyed) {
            c->lifeState().destroyed = true;
            c->onDestroy();
        }
        if (c) c->lifeState().destroyed = true;
    }
    if (!ref) return;
    // Whoever owns the object gives it up: its parent, its scene or, when it has neither, the
    // template map, searched by address.
    std::unique_ptr<GameObject> owned;
    if (obj->parent())
        owned = obj->parent()->releaseChild(obj);
    else if (obj->scene())
        owned = obj->scene()->releaseRoot(obj);
    else
        for (auto it = templates_.begin(); it != templates_.end(); ++it)
            if (it->second.get() == obj) {
                owned = std::move(it->second);
                templates_.erase(it);
                break;
            }
    // `owned` frees the subtree here.
}

void Engine::processDestroyQueue() {
    // Delayed destroys whose time has come join this frame's queue, in the order they were asked.
    std::vector<TimedDestroy> due;
    // The list is rebuilt only when something is due. The 1e-9 lets a time that rounding left just
    // short still count.
    if (std::any_of(timedDestroys_.begin(), timedDestroys_.end(), [&](const TimedDestroy& d) { return time_.time + 1e-9 >= d.at; })) {
        std::vector<TimedDestroy> later;
        later.reserve(timedDestroys_.size());
        for (auto& d : timedDestroys_) (time_.time + 1e-9 >= d.at ? due : later).push_back(std::move(d));
        timedDestroys_ = std::move(later);
    }
    for (auto& d : due)
        if (Object* o = d.target.get()) {
            if (d.isComponent) destroy(static_cast<Component*>(o));
            else destroy(static_cast<GameObject*>(o));
        }
    // Walked by index, since a hook may append to the queue; what it adds is handled in this same
    // pass. A component queued while the objects below are being destroyed waits for the next
    // frame.
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i)
        if (Component* c = componentDestroyQueue_[i].get()) destroyComponentNow(c);
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i)
        if (GameObject* o = destroyQueue_[i].get()) destroyObjectNow(o);
    destroyQueue_.clear();
}

}  // namespace eng
