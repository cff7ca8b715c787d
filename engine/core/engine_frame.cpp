// The frame loop (docs/engine.md, "The frame") and the components' walk through it.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

void Engine::registerComponent(Component* c) {
    fixedWalk_.emplace_back(c);
    updateWalk_.emplace_back(c);
    lateWalk_.emplace_back(c);
}

void Engine::queueStart(Component* c) {
    Component::LifeState& life = c->lifeState();
    if (life.inStartQueue || life.started) return;
    life.inStartQueue = true;
    startQueue_.emplace_back(c);
}

void Engine::runStarts() {
    // Starts may add components; those join the queue and start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (!c) continue;
        Component::LifeState& life = c->lifeState();
        life.inStartQueue = false;
        if (life.started || !c->isActiveAndEnabled()) continue;
        life.started = true;
        c->start();
    }
    startQueue_.clear();
}

template <class F>
void Engine::forEachLive(std::vector<Ref<Component>>& walk, std::uint8_t hook, F&& fn) {
    // One pass: calls every live component and closes up the entries of dead ones, and of those
    // whose hook turned out empty, as it goes. Walk by index up to today's end: hooks may add
    // components (they wait for the next walk, and a push_back never invalidates an index) or
    // destroy them (their Ref reads empty).
    const size_t n = walk.size();
    const std::uint64_t launch = launches_;
    size_t kept = 0;
    for (size_t i = 0; i < n && launches_ == launch; ++i) {
        Component* c = walk[i].get();
        if (!c || (c->emptyHooks_ & hook)) continue;
        if (kept != i) walk[kept] = std::move(walk[i]);
        ++kept;
        if (c->life_.started && c->enabled_ && c->life_.enableCalled) fn(*c);
    }
    // Entries [kept, n) are moved-from, dead or done with this hook; those added during the walk
    // follow them. (A new launch inside a hook emptied the list: nothing of this walk is left.)
    if (kept < n && launches_ == launch)
        walk.erase(walk.begin() + static_cast<long>(kept), walk.begin() + static_cast<long>(n));
}

void Engine::runFixedSteps() {
    time_.accumulator += time_.deltaTime;
    int steps = 0;
    float frameDelta = time_.deltaTime;
    while (time_.accumulator + 1e-7 >= time_.fixedDeltaTime && steps < time_.maxStepsPerFrame) {
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        forEachLive(fixedWalk_, Component::kNoFixedUpdate, [](Component& c) { c.fixedUpdate(); });
        for (auto* s : systemsForPhase()) s->physicsStep(time_.fixedDeltaTime);
        scheduler_.resumeDue(WaitKind::FixedStep);
        time_.accumulator -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
        ++steps;
        runStarts();
    }
    if (steps >= time_.maxStepsPerFrame && time_.accumulator > time_.fixedDeltaTime)
        time_.accumulator = 0;  // too far behind: drop the backlog instead of spiralling
}

void Engine::step(double realDt) {
    if (!std::isfinite(realDt) || realDt < 0) realDt = 0;
    float dt = static_cast<float>(std::min<double>(realDt, time_.maximumDeltaTime));
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = dt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;

    for (auto* s : systemsForPhase()) s->beginFrame(dt);
    runStarts();
    runFixedSteps();
    runStarts();
    forEachLive(updateWalk_, Component::kNoUpdate, [](Component& c) { c.update(); });
    scheduler_.resumeDue(WaitKind::Frame);
    scheduler_.resumeDue(WaitKind::GameSeconds);
    scheduler_.resumeDue(WaitKind::RealSeconds);
    scheduler_.runDueInvokes();
    forEachLive(lateWalk_, Component::kNoLateUpdate, [](Component& c) { c.lateUpdate(); });
    for (auto* s : systemsForPhase()) s->render();
    scheduler_.resumeDue(WaitKind::EndOfFrame);
    processDestroyQueue();
    commitPrefs();
    processSceneChange();
    for (auto* s : systemsForPhase()) s->endFrame();
}

// ---- what components ask of the schedulers; the checks that need the object live here ----

RoutineHandle Engine::startRoutine(Component* owner, Routine r) {
    if (!r.valid()) return {};
    GameObject& go = owner->gameObject();
    if (!go.scene() || !go.scene()->running() || !go.activeInHierarchy() || owner->life().destroyed) {
        log::warn("Routine couldn't be started on '", go.name(), "': the object is inactive");
        return {};
    }
    return scheduler_.start(owner, std::move(r));
}

void Engine::addInvoke(Component* c, const std::string& action, float delay, float interval) {
    const TypeInfo* t = c->typeInfo();
    if (!t || !t->action(action)) {
        log::error("Invoke: ", c->typeName(), " on '", c->gameObject().name(), "' has no action '", action, "'");
        return;
    }
    scheduler_.addInvoke(c, action, delay, interval);
}

void Engine::onObjectDeactivated(GameObject& obj) {
    for (auto& c : obj.components()) {
        scheduler_.stopAllOf(c.get());
        scheduler_.cancelInvokes(c.get(), nullptr);
    }
}

}  // namespace eng
