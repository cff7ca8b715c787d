#include "game/level/register.hpp"

#include "game/level/game_timer_script.hpp"
#include "game/level/level_spawn_stand_in.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/pause_panel.hpp"

namespace game {

void registerLevelTypes() {
    LevelsManagement::registerType();
    PausePanel::registerType();
    GameTimerScript::registerType();
    LevelSpawnStandIn::registerType();
}

}  // namespace game
