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
    roots_.push_back(std::move(obj));
    raw->setSceneRecursive(this);
    return raw;
}

std::unique_ptr<GameObject> Scene::releaseRoot(GameObject* obj) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == obj) {
            auto out = std::move(*it);
            roots_.erase(it);
            return out;
        }
    }
    return nullptr;
}

GameObject* Scene::findPath(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name() != first) continue;
        if (slash == std::string::npos) return r.get();
        if (GameObject* g = r->findChild(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

}  // namespace eng
