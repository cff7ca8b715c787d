#pragma once
namespace game {
// The player's car in a level: spawner and HUD, drift detection, and its on-screen, tilt,
// keyboard and gamepad controls.
void registerVehicleTypes();
}  // namespace game
