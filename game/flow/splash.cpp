#include "game/flow/splash.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/level/kit.hpp"

namespace game {

void Splash::start() { startRoutine(Delay_(0.25f)); }

eng::Routine Splash::Delay_(float time) {
    co_await kit::endOfFrameCountdown(time);  // game time: stands still while the time scale is 0
    eng::SceneManager::loadScene(scenes::MainMenu);
}

void Splash::registerType() { eng::registerType<Splash>("Splash"); }

}  // namespace game
