/*
 * Switches its own object off whenever it is enabled while the active scene has the build index
 * kDriftModeIndex.
 */
#include "game/menus/game_play_hider.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/scene_catalogue.hpp"

namespace game {

void GamePlayHider::onEnable() {
    if (eng::SceneManager::activeScene().buildIndex() == scenes::kDriftModeIndex) gameObject().setActive(false);
}

void GamePlayHider::registerType() { eng::registerType<GamePlayHider>("GamePlayHider"); }

}  // namespace game
