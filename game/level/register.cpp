#include "game/level/register.hpp"

#include "game/level/level_spawn_stand_in.hpp"
#include "game/level/levels_management.hpp"

namespace game {

void registerLevelTypes() {
    LevelsManagement::registerType();
    LevelSpawnStandIn::registerType();
}

}  // namespace game
