#pragma once
// The engine context: scenes, the frame loop, time, the routine and invoke schedulers, deferred
// destruction, look-ups, templates and the settings store. One Engine is current at a time
// (tests make their own); scripts reach it through the facades in api.hpp.
//
// The work is split by job: engine.cpp (context, systems), engine_scenes.cpp (build list, scene
// switch, new launch), engine_loading.cpp (background loads), engine_clone.cpp (copies),
// engine_destroy.cpp (destruction), engine_lookup.cpp (look-ups), engine_templates.cpp,
// engine_frame.cpp (the frame loop), scheduler.* (routines and repeating calls), and
// engine/store/engine_prefs.cpp (the settings store, which sits above the core).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <future>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/core/time_state.hpp"

namespace eng {

namespace detail {
// A small number per system type, for the engine's look-up cache.
std::size_t nextSystemSlot();
template <class T>
std::size_t systemSlot() {
    static const std::size_t slot = nextSystemSlot();
    return slot;
}
}  // namespace detail

class SettingsStore;  // engine/store, a layer above the core
// Frees the store where its type is complete (engine/store/engine_prefs.cpp).
struct SettingsStoreDeleter {
    void operator()(SettingsStore* s) const noexcept;
};

// A subsystem that takes part in every frame (physics, input, audio, ads, rendering).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(double /*realDt*/) {}   // before the fixed steps: input, ad SDKs
    virtual void physicsStep(float /*dt*/) {}       // simulate one fixed step, deliver events
    virtual void render() {}                        // after the late updates
    virtual void endFrame() {}                      // after deferred destruction
    // True for a system that draws the frame (a renderer); render-only work waits for one.
    virtual bool draws() const { return false; }
};

class AsyncLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class Engine;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    static Engine& current();
    static Engine* currentPtr();

    // ---- build list and scenes ----
    // Refuses (false, logged) a list with a duplicate index or name.
    bool setBuildList(std::vector<BuildEntry> entries);
    const std::vector<BuildEntry>& buildList() const { return build_; }
    const BuildEntry* findBuildEntry(const std::string& name) const;
    const BuildEntry* findBuildEntry(int index) const;
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    // Open at the end of the frame. Unknown name or index: logged, nothing changes, false.
    bool loadScene(const std::string& name);
    bool loadScene(int buildIndex);
    // Read in the background; progress rises to 0.9, then the scene is switched in.
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    // Switches now (start-up and tools). False when the scene is unknown or cannot be read.
    bool openSceneNow(const BuildEntry& entry);
    // A new launch: every object (persistent ones too) destroyed, pending loads dropped.
    void destroyAllObjects();
    bool hasPendingSceneChange() const { return pending_ != nullptr || !asyncLoads_.empty(); }

    // ---- objects ----
    GameObject* createObject(const std::string& name = "GameObject");
    // Copy of an object or template, named "<name>(Clone)", at the root of the active scene or
    // under `parent`; references inside the copied tree point into the copy.
    GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* instantiate(const GameObject& original, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    void destroy(GameObject* obj, float delay = 0);
    void destroy(Component* c, float delay = 0);
    void destroyImmediate(GameObject* obj);
    void dontDestroyOnLoad(GameObject* obj);

    // ---- look-ups, in hierarchy order: active scene first, then the persistent objects ----
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
    GameObject* find(const std::string& nameOrPath) const;  // active objects only
    GameObject* findAnyByName(const std::string& name) const;  // active or not
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject([&](GameObject& o) {
            if (found) return;
            if (T* t = o.getComponent<T>()) found = t;
        }, includeInactive);
        return found;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        forEachObject([&](GameObject& o) {
            for (T* t : o.getComponents<T>()) out.push_back(t);
        }, includeInactive);
        return out;
    }
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const;
    std::vector<Scene*> loadedScenes() const { return {active_.get(), persistent_.get()}; }

    // ---- time and the frame ----
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    // One frame of `realDt` seconds (clamped to maximumDeltaTime).
    void step(double realDt);

    // ---- templates (resources) ----
    using TemplateResolver = std::function<std::unique_ptr<GameObject>(const std::string& name, std::string& error)>;
    void setTemplateResolver(TemplateResolver r) { resolver_ = std::move(r); }
    void addTemplate(const std::string& name, std::unique_ptr<GameObject> tmpl);
    // nullptr (logged) when there is no such template.
    GameObject* loadTemplate(const std::string& name);
    // The same, with the reason in `error` instead of the log.
    GameObject* loadTemplate(const std::string& name, std::string& error);

    // ---- settings store (an in-memory one until the program sets its own) ----
    SettingsStore& prefs();
    void setPrefs(std::unique_ptr<SettingsStore> s);

    // ---- systems ----
    void addSystem(EngineSystem* s);
    void removeSystem(EngineSystem* s);
    // Whether a system that draws is attached: without one (headless) nobody sees the frame, so
    // surfaces and draw data only a renderer reads need not be rebuilt.
    bool drawsFrames() const;
    // The engine's own system of type T, made and added on first use; it lives as long as the engine.
    template <class T>
    T& ensureSystem() {
        if (T* t = findSystem<T>()) return *t;
        return static_cast<T&>(ownSystem(std::make_unique<T>()));
    }
    // The engine's own system of type T, or nullptr. Asked every frame (physics, particles), so
    // the answer is kept per type until the engine owns another system.
    template <class T>
    T* findSystem() const {
        const std::size_t slot = detail::systemSlot<T>();
        if (slot < systemCache_.size() && systemCache_[slot].known) return static_cast<T*>(systemCache_[slot].system);
        T* found = nullptr;
        for (auto& s : ownedSystems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                found = t;
                break;
            }
        if (slot >= systemCache_.size()) systemCache_.resize(slot + 1);
        systemCache_[slot] = {found, true};
        return found;
    }
    // Adds a system the engine keeps until it is torn down (after its objects are gone).
    EngineSystem& ownSystem(std::unique_ptr<EngineSystem> s) {
        ownedSystems_.push_back(std::move(s));
        systemCache_.clear();
        addSystem(ownedSystems_.back().get());
        return *ownedSystems_.back();
    }

private:
    // Components, objects and routines reach the engine's bookkeeping; scripts do not.
    friend class Component;
    friend class GameObject;
    friend void detail::scheduleWait(Routine::Handle h, WaitKind kind, double seconds);
    friend bool detail::startChild(Routine::Handle parent, Routine& child);

    void registerComponent(Component* c);
    void queueStart(Component* c);
    void onObjectDeactivated(GameObject& obj);
    RoutineHandle startRoutine(Component* owner, Routine r);
    void addInvoke(Component* c, const std::string& action, float delay, float interval);
    Scheduler& scheduler() { return scheduler_; }

    struct TimedDestroy {
        Ref<Object> target;
        bool isComponent;
        double at;
    };
    struct AsyncEntry {
        std::shared_ptr<AsyncLoad> op;
        const BuildEntry* entry;
        std::shared_ptr<std::unique_ptr<PreparedScene>> result;
        std::shared_ptr<std::string> error;
        std::shared_ptr<std::future<void>> worker;
    };

    void runStarts();
    void runFixedSteps();
    void processDestroyQueue();
    void processSceneChange();
    void advanceAsyncLoads();
    void commitPrefs();
    void switchTo(const BuildEntry& entry, std::unique_ptr<PreparedScene> prepared);
    void destroyObjectNow(GameObject* obj);
    GameObject* instantiateImpl(const GameObject& original, GameObject* parent, const Vec3* position,
                                const Quat* rotation);
    void destroyComponentNow(Component* c);
    // Calls `fn` on every started, active component of `walk` (one of the kWalk... lists) whose
    // type has the hook `hook` (a kNo... bit).
    template <class F>
    void forEachLive(std::vector<Ref<Component>>& walk, std::uint8_t hook, F&& fn);
    // The systems as they were when a phase began: one added or removed by a system during the
    // phase takes part from the next one. Rebuilt only when the list changed.
    const std::vector<EngineSystem*>& systemsForPhase();

    TimeState time_;
    std::vector<BuildEntry> build_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    const BuildEntry* pending_ = nullptr;
    std::vector<AsyncEntry> asyncLoads_;

    // Every component that ever awoke, in creation order, once per hook walk; a walk drops the
    // dead ones and those whose type leaves its hook empty, so those cost it nothing after.
    std::vector<Ref<Component>> fixedWalk_, updateWalk_, lateWalk_;
    std::uint64_t launches_ = 0;              // destroyAllObjects calls: a walk in progress stops
    std::vector<Ref<Component>> startQueue_;
    Scheduler scheduler_{time_};
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;

    std::map<std::string, std::unique_ptr<GameObject>> templates_;
    TemplateResolver resolver_;
    std::unique_ptr<SettingsStore, SettingsStoreDeleter> prefs_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    struct CachedSystem {
        void* system = nullptr;  // the T* of its slot's type
        bool known = false;
    };
    mutable std::vector<CachedSystem> systemCache_;  // by detail::systemSlot<T>()
    std::uint64_t systemsVersion_ = 0;               // add/removeSystem calls
    std::uint64_t phaseVersion_ = ~std::uint64_t{0};
    std::vector<EngineSystem*> phaseSystems_;
    mutable std::uint64_t drawsVersion_ = ~std::uint64_t{0};
    mutable bool draws_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace eng
