/*
 * Gathers the flow scripts' registrations in one call; a new script needs its line here.
 */
#include "game/flow/register.hpp"

#include "game/flow/loading_screen.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/splash.hpp"

namespace game {

void registerFlowTypes() {
    Splash::registerType();
    LoadingScreen::registerType();
    soundManager::registerType();
}

}  // namespace game
