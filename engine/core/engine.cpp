// The engine context: construction, the current engine, systems, and the glue that lets routines
// reach the scheduler.
#include "engine/core/engine.hpp"

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        log::error("A routine ended with an exception: ", e.what());
    } catch (...) {
        log::error("A routine ended with an unknown exception");
    }
}

namespace detail {
void scheduleWait(Routine::Handle h, WaitKind kind, double seconds) {
    Engine::current().scheduler_.wait(h, kind, seconds);
}
bool startChild(Routine::Handle parent, Routine& child) { return Engine::current().scheduler_.startChild(parent, child); }
}  // namespace detail

Engine::Engine() {
    previous_ = g_current;
    g_current = this;
    registerCoreTypes();
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->setRunning(true);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->setRunning(true);
}

Engine::~Engine() {
    // Let scripts see a consistent world while they are torn down.
    destroyAllObjects();
    asyncLoads_.clear();
    scheduler_.clear();
    systems_.clear();
    ++systemsVersion_;
    ownedSystems_.clear();
    systemCache_.clear();
    g_current = previous_;
}

Engine& Engine::current() {
    if (!g_current) {
        log::error("No engine is running");
        std::abort();
    }
    return *g_current;
}
Engine* Engine::currentPtr() { return g_current; }

namespace detail {
std::size_t nextSystemSlot() {
    static std::size_t next = 0;
    return next++;
}
}  // namespace detail

void Engine::addSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) {
        systems_.push_back(s);
        ++systemsVersion_;
    }
}
void Engine::removeSystem(EngineSystem* s) {
    auto end = std::remove(systems_.begin(), systems_.end(), s);
    if (end == systems_.end()) return;
    systems_.erase(end, systems_.end());
    ++systemsVersion_;
}
bool Engine::drawsFrames() const {
    // Whether a system draws is what kind of system it is: asked again only when the list changes.
    if (drawsVersion_ != systemsVersion_) {
        draws_ = std::any_of(systems_.begin(), systems_.end(), [](const EngineSystem* s) { return s->draws(); });
        drawsVersion_ = systemsVersion_;
    }
    return draws_;
}
const std::vector<EngineSystem*>& Engine::systemsForPhase() {
    if (phaseVersion_ != systemsVersion_) {
        phaseSystems_ = systems_;
        phaseVersion_ = systemsVersion_;
    }
    return phaseSystems_;
}

}  // namespace eng
