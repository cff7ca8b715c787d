#pragma once
namespace game {
// The player's car in a level: spawner and HUD, drift detection.
void registerVehicleTypes();
}  // namespace game
