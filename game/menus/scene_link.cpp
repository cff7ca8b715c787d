/*
 * Leads a control to the scene in `sceneName`, directly with Open() or through LoadingScreen with
 * Load(). With an empty name both log the object's path and return, leaving the current scene in
 * place.
 */
#include "game/menus/scene_link.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/loading_screen.hpp"

namespace game {

void SceneLink::Open() {
    if (sceneName.empty()) {
        eng::log::error("SceneLink \"", gameObject().path(), "\": no scene name to open");
        return;
    }
    eng::SceneManager::loadScene(sceneName);
}

void SceneLink::Load() {
    if (sceneName.empty()) {
        eng::log::error("SceneLink \"", gameObject().path(), "\": no scene name to load");
        return;
    }
    LoadingScreen::open(sceneName);
}

void SceneLink::registerType() {
    eng::registerType<SceneLink>("SceneLink")
        .field("sceneName", &SceneLink::sceneName)
        .action("Open", &SceneLink::Open)
        .action("Load", &SceneLink::Load);
}

}  // namespace game
