// Look-ups by tag, name, path and type: the active scene's objects in hierarchy order, then the
// persistent ones.
#include "engine/core/engine.hpp"

namespace eng {

// Answers searches by walking the object trees depth first, parents before children. Searches by
// tag or plain name hand forEachObject a callback that keeps the first match or all of them; the
// walk itself has no early exit. An object that is switched off hides its whole subtree unless
// inactive ones are asked for. A name with a slash goes to Scene::findPath instead.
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
        // Hud/Score and /Hud/Score give the same path.
        std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
        // No walk has pruned inactive parents here, so activeInHierarchy is tested; an inactive
        // match in the first scene lets the second be tried.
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

}  // namespace eng
