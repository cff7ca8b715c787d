#include "game/vehicles/register.hpp"

#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

void registerVehicleTypes() {
    StuntDetect::registerType();
    VehicleMenu::registerType();
}

}  // namespace game
