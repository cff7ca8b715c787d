#pragma once
// The on-screen, tilt, keyboard and gamepad controls of the player's car.
void registerControlTypes();
