/*
 * Owns a scene's root objects in an ordered list and keeps releasing one cheap. Each root
 * remembers its slot, so releaseRoot empties that slot without shifting the rest and counts a
 * hole. compact later closes the gaps and renumbers the roots, and findPath calls it first because
 * it dereferences each entry.
 */
#include "engine/core/scene.hpp"

namespace eng {

namespace {
struct CodeScene : PreparedScene {
    std::function<void(Scene&)> build;
    void instantiate(Scene& s) override { build(s); }
};
}  // namespace

std::unique_ptr<PreparedScene> makeCodeScene(std::function<void(Scene&)> build) {
    auto p = std::make_unique<CodeScene>();
    p->build = std::move(build);
    return p;
}

Scene::~Scene() {
    // Children go before parents, last root first, so destructors never see a half-freed parent.
    while (!roots_.empty()) roots_.pop_back();
}

GameObject* Scene::createObject(const std::string& name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(name);
    GameObject* raw = obj.get();
    if (parent)
        parent->adoptChild(std::move(obj));
    else
        addRoot(std::move(obj));
    return raw;
}

GameObject* Scene::addRoot(std::unique_ptr<GameObject> obj) {
    GameObject* raw = obj.get();
    // The slot counts holes too, since it is a position in roots_, not a rank among live roots.
    raw->rootSlot_ = roots_.size();
    roots_.push_back(std::move(obj));
    raw->setSceneRecursive(this);
    return raw;
}

std::unique_ptr<GameObject> Scene::releaseRoot(GameObject* obj) {
    std::size_t slot = obj->rootSlot_;
    // The remembered slot is only a hint, so it is trusted only if it still holds this very
    // object.
    if (slot >= roots_.size() || roots_[slot].get() != obj) {
        // Not where it was put (not a root of this scene): look for it.
        compact();
        slot = roots_.size();
        for (std::size_t i = 0; i < roots_.size(); ++i)
            if (roots_[i].get() == obj) {
                slot = i;
                break;
            }
        slotWork_.fetch_add(slot, std::memory_order_relaxed);
        if (slot == roots_.size()) return nullptr;
    }
    slotWork_.fetch_add(1, std::memory_order_relaxed);
    auto out = std::move(roots_[slot]);
    ++holes_;
    // With [A, empty, C], releasing C drops both trailing slots and leaves [A] with holes_ at 0.
    while (!roots_.empty() && !roots_.back()) {  // a hole at the end closes at once
        roots_.pop_back();
        --holes_;
    }
    return out;
}

void Scene::compact() const {
    if (holes_ == 0) return;
    slotWork_.fetch_add(roots_.size(), std::memory_order_relaxed);
    std::size_t w = 0;
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (!roots_[i]) continue;
        // w never passes i, so the target slot is already empty and no object is destroyed.
        if (w != i) roots_[w] = std::move(roots_[i]);
        roots_[w]->rootSlot_ = w;
        ++w;
    }
    roots_.resize(w);
    holes_ = 0;
}

GameObject* Scene::findPath(const std::string& path) const {
    compact();
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r.get();
        // When the rest of the path fails here, later roots of the same name are still tried.
        if (GameObject* g = r->findChild(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

}  // namespace eng
