/*
 * Calls registerType on the ten component classes of the level scripts. Four of them come from
 * results_tallies, so a class added beside those needs a call of its own here.
 */
#include "game/level/register.hpp"

#include "game/level/game_timer_script.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/level/pause_panel.hpp"
#include "game/level/results_tallies.hpp"
#include "game/level/win_pop_up.hpp"

namespace game {

void registerLevelTypes() {
    LevelsManagement::registerType();
    PausePanel::registerType();
    GameTimerScript::registerType();
    ManagingLevel::registerType();
    LevelManager::registerType();
    WinPopUp::registerType();
    scoringNew::registerType();
    ScoreManager::registerType();
    NextLevelLoader::registerType();
    levelfail::registerType();
}

}  // namespace game
