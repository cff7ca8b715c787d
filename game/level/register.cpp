#include "game/level/register.hpp"

#include "game/level/game_timer_script.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/level/pause_panel.hpp"

namespace game {

void registerLevelTypes() {
    LevelsManagement::registerType();
    PausePanel::registerType();
    GameTimerScript::registerType();
    ManagingLevel::registerType();
    LevelManager::registerType();
}

}  // namespace game
