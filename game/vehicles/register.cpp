#include "game/vehicles/register.hpp"

#include "game/level/level_spawn_stand_in.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

void registerVehicleTypes() {
    StuntDetect::registerType();
    VehicleMenu::registerType();
    LevelSpawnStandIn::registerType();
}

}  // namespace game
