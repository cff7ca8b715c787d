#pragma once
// The on-screen, tilt, keyboard and gamepad controls of the player's car.
namespace game {
void registerControlTypes();
}
