#include "game/flow/splash.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/scene_catalogue.hpp"

namespace game {

void Splash::start() { startRoutine(Delay_(0.25f)); }

eng::Routine Splash::Delay_(float time) {
    // Counts game time, so it stands still while the time scale is 0.
    while (time > 0.0f) {
        time -= eng::Time::deltaTime();
        co_await eng::EndOfFrame{};
    }
    eng::SceneManager::loadScene(scenes::MainMenu);
}

void Splash::registerType() { eng::registerType<Splash>("Splash"); }

}  // namespace game
