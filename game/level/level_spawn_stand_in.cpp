/*
 * Gives the vehicle menu its spawn data once, at start, choosing between a LevelsManagement record
 * and this object's own transform.
 */
#include "game/level/level_spawn_stand_in.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/level/levels_management.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

void LevelSpawnStandIn::start() {
    VehicleMenu* menu = VehicleMenu::_instance.get();
    if (!menu) {
        eng::log::error("LevelSpawnStandIn: the scene has no VehicleMenu to give the spawn point to");
        return;
    }
    if (auto* drift = eng::findObjectOfType<LevelsManagement>()) {
        if (const LevelData* record = drift->currentLevel(); record && !record->playerPosition.empty())
            menu->spawnPoint = record->playerPosition.front();
        // Leaves even when no record or position was found, so this object's transform does not
        // override a drift scene; spawnRot stays untouched.
        return;
    }
    menu->spawnPoint = transform().position();
    menu->spawnRot = transform().forward();
}

void LevelSpawnStandIn::registerType() { eng::registerType<LevelSpawnStandIn>("LevelSpawnStandIn"); }

}  // namespace game
