#include "engine/core/engine.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

// ---------------------------------------------------------------- routines glue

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
void scheduleWait(Routine::Handle h, WaitKind kind, double seconds) { Engine::current().scheduleWait(h, kind, seconds); }
bool startChild(Routine::Handle parent, Routine& child) { return Engine::current().startChild(parent, child); }
}  // namespace detail

// ---------------------------------------------------------------- construction

Engine::Engine() {
    previous_ = g_current;
    g_current = this;
    registerCoreTypes();
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->setRunning(true);
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    persistent_->setRunning(true);
    prefs_ = SettingsStore::inMemory();
}

Engine::~Engine() {
    // Let scripts see a consistent world while they are torn down.
    destroyAllObjects();
    asyncLoads_.clear();
    waiting_.clear();
    routines_.clear();
    systems_.clear();
    ownedSystems_.clear();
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

void Engine::setPrefs(std::unique_ptr<SettingsStore> s) {
    if (s) prefs_ = std::move(s);
}

void Engine::addSystem(EngineSystem* s) {
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void Engine::removeSystem(EngineSystem* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// ---------------------------------------------------------------- build list and scenes

bool Engine::setBuildList(std::vector<BuildEntry> entries) {
    std::set<int> indices;
    std::set<std::string> names;
    for (auto& e : entries) {
        if (!indices.insert(e.index).second) {
            log::error("Build list: index ", e.index, " is used twice");
            return false;
        }
        if (!names.insert(e.name).second) {
            log::error("Build list: scene name '", e.name, "' is used twice");
            return false;
        }
    }
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.index < b.index; });
    pending_ = nullptr;
    asyncLoads_.clear();
    build_ = std::move(entries);
    return true;
}

const BuildEntry* Engine::findBuildEntry(const std::string& name) const {
    for (auto& e : build_)
        if (e.name == name) return &e;
    return nullptr;
}
const BuildEntry* Engine::findBuildEntry(int index) const {
    for (auto& e : build_)
        if (e.index == index) return &e;
    return nullptr;
}

bool Engine::loadScene(const std::string& name) {
    const BuildEntry* e = findBuildEntry(name);
    if (!e) {
        log::error("Scene '", name, "' couldn't be loaded because it is not in the build list");
        return false;
    }
    pending_ = e;
    return true;
}

bool Engine::loadScene(int buildIndex) {
    const BuildEntry* e = findBuildEntry(buildIndex);
    if (!e) {
        log::error("Scene with build index ", buildIndex, " couldn't be loaded because it is not in the build list");
        return false;
    }
    pending_ = e;
    return true;
}

std::shared_ptr<AsyncLoad> Engine::loadSceneAsync(const std::string& name) {
    const BuildEntry* e = findBuildEntry(name);
    if (!e) {
        log::error("Scene '", name, "' couldn't be loaded because it is not in the build list");
        return nullptr;
    }
    AsyncEntry a;
    a.op = std::make_shared<AsyncLoad>();
    a.op->name_ = name;
    a.entry = e;
    a.result = std::make_shared<std::unique_ptr<PreparedScene>>();
    a.error = std::make_shared<std::string>();
    auto result = a.result;
    auto error = a.error;
    ScenePreparer prep = e->prepare;
    a.worker = std::make_shared<std::future<void>>(std::async(std::launch::async, [prep, result, error] {
        try {
            if (prep) *result = prep(*error);
            else *error = "the scene has no source";
        } catch (const std::exception& ex) {
            *error = ex.what();
        }
    }));
    asyncLoads_.push_back(std::move(a));
    return asyncLoads_.back().op;
}

bool Engine::openSceneNow(const BuildEntry& entry) {
    std::string error;
    std::unique_ptr<PreparedScene> prepared;
    try {
        if (entry.prepare) prepared = entry.prepare(error);
        else error = "the scene has no source";
    } catch (const std::exception& ex) {
        error = ex.what();
    }
    if (!prepared) {
        log::error("Scene '", entry.name, "' couldn't be opened: ", error);
        return false;
    }
    switchTo(entry, std::move(prepared));
    return true;
}

void Engine::switchTo(const BuildEntry& entry, std::unique_ptr<PreparedScene> prepared) {
    // Everything not marked to survive goes first (hooks included), then the new scene's objects
    // are made and woken in hierarchy order; their first starts run in the next frame.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : active_->roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r) destroyObjectNow(r.get());
    active_ = std::make_unique<Scene>(entry.name, entry.index);
    prepared->instantiate(*active_);
    active_->setRunning(true);
    std::vector<Ref<GameObject>> fresh;
    for (auto& r : active_->roots()) fresh.emplace_back(r.get());
    for (auto& r : fresh)
        if (r && r->activeSelf() && r->scene() == active_.get()) r->propagateActivation(true);
}

void Engine::processSceneChange() {
    if (pending_) {
        const BuildEntry* e = pending_;
        pending_ = nullptr;
        openSceneNow(*e);
    }
    for (size_t i = 0; i < asyncLoads_.size();) {
        AsyncEntry& a = asyncLoads_[i];
        if (a.op->progress_ < 0.9f - 1e-6f) {
            a.op->progress_ = std::min(0.9f, a.op->progress_ + 0.3f);
            ++i;
            continue;
        }
        a.worker->wait();  // reading is done by now in practice; waiting keeps frame counts exact
        AsyncEntry done = std::move(a);
        asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
        if (*done.result) {
            switchTo(*done.entry, std::move(*done.result));
            done.op->progress_ = 1.0f;
        } else {
            log::error("Scene '", done.entry->name, "' couldn't be opened: ", *done.error);
            done.op->failed_ = true;
        }
        done.op->done_ = true;
    }
}

void Engine::destroyAllObjects() {
    pending_ = nullptr;
    for (auto& a : asyncLoads_)
        if (a.worker) a.worker->wait();
    asyncLoads_.clear();
    for (Scene* s : {active_.get(), persistent_.get()}) {
        std::vector<Ref<GameObject>> roots;
        for (auto& r : s->roots()) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) destroyObjectNow(r.get());
    }
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    timedDestroys_.clear();
    invokes_.clear();
    startQueue_.clear();
    components_.clear();
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->setRunning(true);
}

// ---------------------------------------------------------------- objects

GameObject* Engine::createObject(const std::string& name) { return active_->createObject(name); }

namespace {
using RemapTable = std::map<const Object*, Object*>;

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
    for (auto& [src, dst] : pairs)
        for (const FieldInfo* f : dst->typeInfo()->allFields()) f->set(dst, remap(f->get(src), table));
    copy->setName(original.name() + "(Clone)");
    GameObject* raw = copy.get();
    if (parent)
        parent->adoptChild(std::move(copy));
    else
        active_->addRoot(std::move(copy));
    // Placed before its hooks run, so awake sees where it is.
    if (position) raw->transform().setPosition(*position);
    if (rotation) raw->transform().setRotation(*rotation);
    if (raw->scene() && raw->scene()->running() && raw->activeInHierarchy()) raw->propagateActivation(true);
    return raw;
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroying()) return;
    if (delay > 0) {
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
    c->life().destroyQueued = true;
    componentDestroyQueue_.emplace_back(c);
}

void Engine::destroyImmediate(GameObject* obj) {
    if (obj) destroyObjectNow(obj);
}

void Engine::destroyComponentNow(Component* c) {
    Ref<Component> ref(c);
    GameObject& owner = c->gameObject();
    if (c->life().enableCalled) {
        c->life().enableCalled = false;
        c->onDisable();
    }
    if (!ref) return;
    stopRoutinesOf(c);
    cancelInvokes(c, nullptr);
    if (c->life().awoken && !c->life().destroyed) {
        c->life().destroyed = true;
        c->onDestroy();
    }
    c->life().destroyed = true;
    if (ref) owner.removeComponentNow(c);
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
        stopRoutinesOf(c.get());
        cancelInvokes(c.get(), nullptr);
        if (c->life().awoken && !c->life().destroyed) {
            c->life().destroyed = true;
            c->onDestroy();
        }
        if (c) c->life().destroyed = true;
    }
    if (!ref) return;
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
    for (size_t i = 0; i < timedDestroys_.size();) {
        if (time_.time + 1e-9 >= timedDestroys_[i].at) {
            TimedDestroy d = timedDestroys_[i];
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<long>(i));
            if (Object* o = d.target.get()) {
                if (d.isComponent) destroy(static_cast<Component*>(o));
                else destroy(static_cast<GameObject*>(o));
            }
        } else {
            ++i;
        }
    }
    for (size_t i = 0; i < componentDestroyQueue_.size(); ++i)
        if (Component* c = componentDestroyQueue_[i].get()) destroyComponentNow(c);
    componentDestroyQueue_.clear();
    for (size_t i = 0; i < destroyQueue_.size(); ++i)
        if (GameObject* o = destroyQueue_[i].get()) destroyObjectNow(o);
    destroyQueue_.clear();
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->scene()) return;
    GameObject* root = obj->root();
    if (root->scene() == persistent_.get()) return;
    auto owned = root->scene()->releaseRoot(root);
    if (owned) persistent_->addRoot(std::move(owned));
}

// ---------------------------------------------------------------- look-ups

void Engine::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (!includeInactive && !o.activeSelf()) return;
        fn(o);
        for (size_t i = 0; i < o.children().size(); ++i) walk(*o.children()[i]);
    };
    for (Scene* s : {active_.get(), persistent_.get()})
        for (size_t i = 0; i < s->roots().size(); ++i) walk(*s->roots()[i]);
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.compareTag(tag)) found = &o;
    }, false);
    return found;
}

std::vector<GameObject*> Engine::findGameObjectsWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    forEachObject([&](GameObject& o) {
        if (o.compareTag(tag)) out.push_back(&o);
    }, false);
    return out;
}

GameObject* Engine::find(const std::string& nameOrPath) const {
    if (nameOrPath.find('/') != std::string::npos) {
        std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        for (Scene* s : {active_.get(), persistent_.get()})
            if (GameObject* g = s->findPath(path); g && g->activeInHierarchy()) return g;
        return nullptr;
    }
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.name() == nameOrPath) found = &o;
    }, false);
    return found;
}

GameObject* Engine::findAnyByName(const std::string& name) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.name() == name) found = &o;
    }, true);
    return found;
}

// ---------------------------------------------------------------- templates

void Engine::addTemplate(const std::string& name, std::unique_ptr<GameObject> tmpl) {
    if (tmpl) templates_[name] = std::move(tmpl);
}

GameObject* Engine::loadTemplate(const std::string& name) {
    std::string error;
    GameObject* t = loadTemplate(name, error);
    if (!t) log::error(error);
    return t;
}

GameObject* Engine::loadTemplate(const std::string& name, std::string& error) {
    auto it = templates_.find(name);
    if (it != templates_.end()) return it->second.get();
    std::string why;
    if (resolver_) {
        auto t = resolver_(name, why);
        if (t) {
            GameObject* raw = t.get();
            templates_[name] = std::move(t);
            return raw;
        }
    }
    error = "Template '" + name + "' couldn't be loaded: " + (why.empty() ? "not found" : why);
    return nullptr;
}

// ---------------------------------------------------------------- components and the frame

void Engine::registerComponent(Component* c) { components_.emplace_back(c); }

void Engine::queueStart(Component* c) {
    if (c->life().inStartQueue || c->life().started) return;
    c->life().inStartQueue = true;
    startQueue_.emplace_back(c);
}

void Engine::runStarts() {
    // Starts may add components; those join the queue and start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].get();
        if (!c) continue;
        c->life().inStartQueue = false;
        if (c->life().started || !c->isActiveAndEnabled()) continue;
        c->life().started = true;
        c->start();
    }
    startQueue_.clear();
}

template <class F>
void Engine::forEachLive(F&& fn) {
    // Walk by index up to today's end: hooks may add components (they wait for the next walk,
    // and a push_back never invalidates an index) or destroy them (their Ref reads empty).
    size_t dead = 0;
    for (auto& r : components_) dead += !r;
    if (dead > 16 && dead * 2 > components_.size())
        components_.erase(std::remove_if(components_.begin(), components_.end(), [](auto& r) { return !r; }),
                          components_.end());
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i].get();
        if (c && c->life().started && c->isActiveAndEnabled()) fn(*c);
    }
}

void Engine::runFixedSteps() {
    time_.accumulator += time_.deltaTime;
    int steps = 0;
    float frameDelta = time_.deltaTime;
    while (time_.accumulator + 1e-7 >= time_.fixedDeltaTime && steps < time_.maxStepsPerFrame) {
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        forEachLive([](Component& c) { c.fixedUpdate(); });
        for (auto* s : std::vector<EngineSystem*>(systems_)) s->physicsStep(time_.fixedDeltaTime);
        resumeWaiting(WaitKind::FixedStep);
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

    for (auto* s : std::vector<EngineSystem*>(systems_)) s->beginFrame(dt);
    runStarts();
    runFixedSteps();
    runStarts();
    forEachLive([](Component& c) { c.update(); });
    resumeWaiting(WaitKind::Frame);
    resumeWaiting(WaitKind::GameSeconds);
    resumeWaiting(WaitKind::RealSeconds);
    runInvokes();
    forEachLive([](Component& c) { c.lateUpdate(); });
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->render();
    resumeWaiting(WaitKind::EndOfFrame);
    processDestroyQueue();
    prefs_->endFrame();
    processSceneChange();
    for (auto* s : std::vector<EngineSystem*>(systems_)) s->endFrame();
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::startRoutine(Component* owner, Routine r) {
    if (!r.valid()) return {};
    GameObject& go = owner->gameObject();
    if (!go.scene() || !go.scene()->running() || !go.activeInHierarchy() || owner->life().destroyed) {
        log::warn("Routine couldn't be started on '", go.name(), "': the object is inactive");
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->handle = r.release();
    s->handle.promise().state = s.get();
    s->owner.reset(owner);
    s->id = nextRoutineId_++;
    routines_[s->id] = s;
    resume(s);
    return RoutineHandle(s);
}

void Engine::resume(const std::shared_ptr<RoutineState>& s) {
    if (s->stopped || s->done) return;
    s->running = true;
    s->wait = WaitKind::None;
    s->handle.resume();
    s->running = false;
    if (s->handle.done()) {
        finishRoutine(s);
    } else if (s->stopped) {
        s->handle.destroy();
        s->done = true;
        routines_.erase(s->id);
    }
}

void Engine::finishRoutine(const std::shared_ptr<RoutineState>& s) {
    s->done = true;
    s->handle.destroy();
    routines_.erase(s->id);
    if (auto p = s->parent) {
        s->parent = nullptr;
        if (!p->stopped && !p->done && p->wait == WaitKind::Child) resume(p);
    }
}

void Engine::stopRoutine(const RoutineHandle& h) {
    auto s = h.state();
    if (!s || s->done || s->stopped) return;
    s->stopped = true;
    if (!s->running) {
        s->handle.destroy();
        s->done = true;
        routines_.erase(s->id);
    }
}

void Engine::stopRoutinesOf(Component* c) {
    std::vector<std::shared_ptr<RoutineState>> mine;
    for (auto& [id, s] : routines_)
        if (s->owner.get() == c) mine.push_back(s);
    for (auto& s : mine) stopRoutine(RoutineHandle(s));
}

void Engine::onObjectDeactivated(GameObject& obj) {
    for (auto& c : obj.components()) {
        stopRoutinesOf(c.get());
        cancelInvokes(c.get(), nullptr);
    }
}

void Engine::scheduleWait(Routine::Handle h, WaitKind kind, double seconds) {
    RoutineState* raw = h.promise().state;
    auto it = raw ? routines_.find(raw->id) : routines_.end();
    if (it == routines_.end()) return;
    auto s = it->second;
    s->wait = kind;
    s->waitFrame = time_.frameCount;
    if (kind == WaitKind::GameSeconds) s->resumeAt = time_.time + seconds;
    if (kind == WaitKind::RealSeconds) s->resumeAt = time_.unscaledTime + seconds;
    waiting_.push_back(s);
}

bool Engine::startChild(Routine::Handle parent, Routine& child) {
    RoutineState* praw = parent.promise().state;
    auto it = praw ? routines_.find(praw->id) : routines_.end();
    if (it == routines_.end() || !child.valid()) return false;
    auto ps = it->second;
    auto cs = std::make_shared<RoutineState>();
    cs->handle = child.release();
    cs->handle.promise().state = cs.get();
    cs->owner = ps->owner;
    cs->id = nextRoutineId_++;
    routines_[cs->id] = cs;
    ps->wait = WaitKind::Child;
    resume(cs);
    if (ps->stopped) return true;  // suspend; the scheduler frees the parent
    if (cs->done && !cs->stopped) {
        ps->wait = WaitKind::None;
        return false;  // the child ended at once: carry on without suspending
    }
    if (cs->stopped) return true;
    cs->parent = ps;
    return true;
}

bool Engine::isDue(const RoutineState& s, WaitKind kind) const {
    if (s.wait != kind) return false;
    switch (kind) {
        case WaitKind::Frame: return s.waitFrame < time_.frameCount;
        case WaitKind::GameSeconds: return s.waitFrame < time_.frameCount && time_.time + 1e-9 >= s.resumeAt;
        case WaitKind::RealSeconds: return s.waitFrame < time_.frameCount && time_.unscaledTime + 1e-9 >= s.resumeAt;
        case WaitKind::EndOfFrame:
        case WaitKind::FixedStep: return true;
        default: return false;
    }
}

void Engine::resumeWaiting(WaitKind kind) {
    // Most phases of most frames resume nothing: look before rebuilding the list.
    bool work = false;
    for (auto& s : waiting_)
        if (s->done || s->stopped || isDue(*s, kind)) {
            work = true;
            break;
        }
    if (!work) return;
    std::vector<std::shared_ptr<RoutineState>> ready;
    std::vector<std::shared_ptr<RoutineState>> keep;
    keep.reserve(waiting_.size());
    for (auto& s : waiting_) {
        if (s->done || s->stopped) continue;
        (isDue(*s, kind) ? ready : keep).push_back(s);
    }
    waiting_ = std::move(keep);
    for (auto& s : ready) resume(s);
}

// ---------------------------------------------------------------- repeating calls

void Engine::addInvoke(Component* c, const std::string& action, float delay, float interval) {
    const TypeInfo* t = c->typeInfo();
    if (!t || !t->action(action)) {
        log::error("Invoke: ", c->typeName(), " on '", c->gameObject().name(), "' has no action '", action, "'");
        return;
    }
    invokes_.push_back({Ref<Component>(c), action, time_.time + std::max(0.0f, delay), interval, invokeOrder_++});
}

void Engine::cancelInvokes(Component* c, const std::string* action) {
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [&](const InvokeEntry& e) {
                                      return e.target.get() == c && (!action || e.action == *action);
                                  }),
                   invokes_.end());
}

bool Engine::isInvoking(const Component* c, const std::string& action) const {
    for (auto& e : invokes_)
        if (e.target.get() == c && e.action == action) return true;
    return false;
}

void Engine::runInvokes() {
    // Fire in time order; an entry added by a call waits for the next frame.
    std::vector<std::uint64_t> due;
    for (auto& e : invokes_)
        if (e.target && time_.time + 1e-9 >= e.at) due.push_back(e.order);
    for (std::uint64_t order : due) {
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](auto& e) { return e.order == order; });
        if (it == invokes_.end()) continue;
        Component* c = it->target.get();
        std::string action = it->action;
        if (!c) {
            invokes_.erase(it);
            continue;
        }
        if (it->interval < 0) {
            invokes_.erase(it);
        } else {
            it->at += std::max<double>(it->interval, 1e-6);
            if (it->at < time_.time) it->at = time_.time + it->interval;  // never fire twice in a frame
        }
        callAction(*c, action);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return !e.target; }), invokes_.end());
}

}  // namespace eng
