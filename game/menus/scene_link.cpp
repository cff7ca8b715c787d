#include "game/menus/scene_link.hpp"

#include "engine/core/registry.hpp"

namespace game {

void SceneLink::Open() {
    if (sceneName.empty()) {
        eng::log::error("SceneLink \"", gameObject().path(), "\": no scene name to open");
        return;
    }
    eng::SceneManager::loadScene(sceneName);
}

void SceneLink::registerType() {
    eng::registerType<SceneLink>("SceneLink").field("sceneName", &SceneLink::sceneName).action("Open", &SceneLink::Open);
}

}  // namespace game
