/*
 * Forwards to each class's own registerType, the pause panel's first.
 */
#include "game/level/level_play_register.hpp"

#include "game/level/game_timer_script.hpp"
#include "game/level/pause_panel.hpp"

void registerLevelPlayTypes() {
    game::PausePanel::registerType();
    game::GameTimerScript::registerType();
}
