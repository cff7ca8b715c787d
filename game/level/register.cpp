#include "game/level/register.hpp"

#include "game/level/levels_management.hpp"

namespace game {

void registerLevelTypes() { LevelsManagement::registerType(); }

}  // namespace game
