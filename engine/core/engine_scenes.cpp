// The build list, switching scenes, objects that survive a switch, and a new launch.
#include <algorithm>
#include <set>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"

namespace eng {

// Keeps the list of scenes that can be opened and replaces the active scene. loadScene only notes
// the wanted entry in pending_; processSceneChange later passes it to openSceneNow, which reads
// the scene and hands it to switchTo, where successful background loads end as well. Persistent
// objects stay through a switch, but destroyAllObjects takes them too. setBuildList checks the
// whole list before changing anything, so a refused one leaves the old list in use.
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
    // pending_ and the background entries point into build_, so they are dropped before it is
    // replaced.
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
    // There is one slot, so a second call in the same frame replaces the first.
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

bool Engine::openSceneNow(const BuildEntry& entry) {
    std::string error;
    std::unique_ptr<PreparedScene> prepared;
    try {
        // Read before anything is destroyed, so a scene that fails to load leaves the current one
        // in place.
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
    // Copied as Refs because each destruction takes a root out of the list being read, and a hook
    // may destroy further roots.
    for (auto& r : active_->roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r) destroyObjectNow(r.get());
    active_ = std::make_unique<Scene>(entry.name, entry.index);
    prepared->instantiate(*active_);
    active_->setRunning(true);
    std::vector<Ref<GameObject>> fresh;
    for (auto& r : active_->roots()) fresh.emplace_back(r.get());
    // A hook of an earlier root may have destroyed this one, switched it off or moved it to the
    // persistent scene.
    for (auto& r : fresh)
        if (r && r->activeSelf() && r->scene() == active_.get()) r->propagateActivation(true);
}

void Engine::processSceneChange() {
    if (pending_) {
        const BuildEntry* e = pending_;
        // Cleared first, so that a loadScene call made by a hook during the switch is kept for the
        // next frame.
        pending_ = nullptr;
        openSceneNow(*e);
    }
    advanceAsyncLoads();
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
    // Emptied after the destruction, since hooks may have queued more work during it.
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    timedDestroys_.clear();
    scheduler_.clearInvokes();
    startQueue_.clear();
    fixedWalk_.clear();
    updateWalk_.clear();
    lateWalk_.clear();
    // Tells a forEachLive walk further up the call stack that its list was emptied under it.
    ++launches_;
    active_ = std::make_unique<Scene>("Untitled", -1);
    active_->setRunning(true);
}

void Engine::dontDestroyOnLoad(GameObject* obj) {
    if (!obj || !obj->scene()) return;
    // The whole tree moves, not just the object: for C in A/B/C, A goes with everything below it.
    GameObject* root = obj->root();
    if (root->scene() == persistent_.get()) return;
    auto owned = root->scene()->releaseRoot(root);
    if (owned) persistent_->addRoot(std::move(owned));
}

}  // namespace eng
