#pragma once
// Base of every script and engine component. Hooks run in a fixed order (docs/engine.md):
// awake (created) -> onEnable -> start (before the first update) -> fixedUpdate / update /
// lateUpdate each frame -> onDisable -> onDestroy.
#include <cstdint>
#include <string>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/value.hpp"

namespace eng {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy of a running scene.
    bool isActiveAndEnabled() const;

    // The registered type of this component (nullptr when the type was never registered).
    const TypeInfo* typeInfo() const;
    const std::string& typeName() const;

    // Delayed routines. A routine runs until its first wait at once; it stops when the object
    // becomes inactive or is destroyed. Starting one on an inactive object is refused.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(const RoutineHandle& handle);
    void stopAllRoutines();

    // Repeating calls of a registered action of this component, in game time.
    void invoke(const std::string& action, float delay);
    void invokeRepeating(const std::string& action, float delay, float interval);
    void cancelInvoke();
    void cancelInvoke(const std::string& action);
    bool isInvoking(const std::string& action) const;

    // Hooks for scripts.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    // Reaching these base versions tells the engine the type has no such hook, so its frame walk
    // stops calling them (an override must not call Component::update() and the like).
    virtual void update() { emptyHooks_ |= kNoUpdate; }
    virtual void fixedUpdate() { emptyHooks_ |= kNoFixedUpdate; }
    virtual void lateUpdate() { emptyHooks_ |= kNoLateUpdate; }
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(Collision& /*collision*/) {}
    virtual void onCollisionExit(Collision& /*collision*/) {}

    // Where the component is in its life. Scripts and systems read it; only GameObject and Engine
    // move it on.
    struct LifeState {
        bool awoken = false;
        bool started = false;
        bool enableCalled = false;  // onEnable ran and onDisable has not yet
        bool destroyQueued = false;
        bool destroyed = false;
        bool inStartQueue = false;
    };
    const LifeState& life() const { return life_; }
    // Called once the component is fully built (fields set) and its object may run hooks.
    void runAwakeIfNeeded();

private:
    friend class GameObject;
    friend class Engine;
    LifeState& lifeState() { return life_; }
    void attach(GameObject* owner) { owner_ = owner; }

    static constexpr std::uint8_t kNoUpdate = 1, kNoFixedUpdate = 2, kNoLateUpdate = 4;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    std::uint8_t emptyHooks_ = 0;  // the kNo... hooks found empty
    LifeState life_;
    mutable const TypeInfo* typeCache_ = nullptr;
};

}  // namespace eng
