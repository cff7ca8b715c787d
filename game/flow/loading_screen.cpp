#include "game/flow/loading_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "game/flow/names.hpp"

namespace game {

void LoadingScreen::LoadLevel(std::string sceneindex) { startRoutine(loadRoutine(std::move(sceneindex))); }

eng::Routine LoadingScreen::loadRoutine(std::string sceneName) {
    std::shared_ptr<eng::AsyncLoad> op = eng::SceneManager::loadSceneAsync(sceneName);
    if (!op) {
        // A canvas left up would cover the screen and swallow input: the player stays where he is.
        eng::log::error("loading canvas: no scene \"", sceneName, "\" in the build; staying in \"",
                        eng::SceneManager::activeScene().name(), "\"");
        eng::destroy(&gameObject());
        co_return;
    }
    while (!op->isDone()) {
        // The engine's progress stops at 0.9 until the scene is switched in: full bar there.
        if (progressBar) progressBar->setFillAmount(eng::clamp01(op->progress() / 0.9f));
        co_await eng::NextFrame{};
    }
}

bool LoadingScreen::open(const std::string& sceneName, const char* templateName) {
    eng::GameObject* tmpl = eng::loadTemplate(templateName);
    if (!tmpl) {
        eng::log::error("no loading canvas template \"", templateName, "\" to load \"", sceneName, "\"");
        return false;
    }
    eng::GameObject* canvas = eng::instantiate(*tmpl);
    canvas->sendMessage(messages::LoadLevel, eng::Value(sceneName));
    return true;
}

void LoadingScreen::registerType() {
    eng::registerType<LoadingScreen>("LoadingScreen")
        .field("progressBar", &LoadingScreen::progressBar)
        .action("LoadLevel", &LoadingScreen::LoadLevel);
}

}  // namespace game
