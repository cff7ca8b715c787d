/*
 * Moves a component through awake, onEnable and onDisable, and hands routines and delayed calls to
 * the current engine. setEnabled and runAwakeIfNeeded share the flags in life_, which limit awake
 * to one call and pair onEnable with onDisable. Each flag changes before its hook runs, so a hook
 * that calls back in here does not set itself off again.
 */
#include "engine/core/component.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

static bool live(const GameObject* o) { return o && o->scene() && o->scene()->running() && o->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On an object that isn't live only enabled_ changes; runAwakeIfNeeded reads it later.
    if (!live(owner_) || life_.destroyed) return;
    if (on) {
        runAwakeIfNeeded();
    } else if (life_.enableCalled) {
        life_.enableCalled = false;
        onDisable();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && life_.enableCalled; }

void Component::runAwakeIfNeeded() {
    if (life_.destroyed || !live(owner_)) return;
    // A hook may delete this component, which empties self, so self is tested after each hook
    // before any member is read.
    Ref<Component> self(this);
    if (!life_.awoken) {
        life_.awoken = true;
        Engine::current().registerComponent(this);
        awake();
        if (!self || !live(owner_)) return;  // awake may deactivate or destroy its own object
    }
    // enabled_ is read after awake, so a component that disables itself there gets no onEnable.
    if (enabled_ && !life_.enableCalled) {
        life_.enableCalled = true;
        onEnable();
        if (!self) return;
        if (!life_.started) Engine::current().queueStart(this);
    }
}

const TypeInfo* Component::typeInfo() const {
    // A failed lookup leaves the cache null, so the next call searches again and finds a type
    // registered since.
    if (!typeCache_) typeCache_ = registry().find(std::type_index(typeid(*this)));
    return typeCache_;
}

const std::string& Component::typeName() const {
    static const std::string unknown = "<unregistered>";
    auto* t = typeInfo();
    return t ? t->name : unknown;
}

RoutineHandle Component::startRoutine(Routine routine) { return Engine::current().startRoutine(this, std::move(routine)); }
void Component::stopRoutine(const RoutineHandle& handle) { Engine::current().scheduler().stop(handle); }
void Component::stopAllRoutines() { Engine::current().scheduler().stopAllOf(this); }

void Component::invoke(const std::string& action, float delay) { Engine::current().addInvoke(this, action, delay, -1.0f); }
void Component::invokeRepeating(const std::string& action, float delay, float interval) {
    // invoke passes -1 as its interval, so a negative one becomes 0 here and can't be taken for a
    // single call.
    Engine::current().addInvoke(this, action, delay, interval < 0 ? 0 : interval);
}
void Component::cancelInvoke() { Engine::current().scheduler().cancelInvokes(this, nullptr); }
void Component::cancelInvoke(const std::string& action) { Engine::current().scheduler().cancelInvokes(this, &action); }
bool Component::isInvoking(const std::string& action) const {
    return Engine::current().scheduler().isInvoking(this, action);
}

}  // namespace eng
