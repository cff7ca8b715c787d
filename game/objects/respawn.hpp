#pragma once
// What the two out-of-bounds respawns of the player's car share: the rounded height they test,
// the second step (heading, at rest, threshold lowered, repair to follow) and the delayed repair.
#include "engine/core/api.hpp"

namespace game::respawn {

constexpr float kRepairDelay = 2;  // seconds of game time after the car is put back

// The car's world height to the nearest whole number, halves to the even neighbour.
double roundedHeight(const eng::Transform& t);

// Turns the car to `rotation`, stops it (body and spin) and lowers the threshold; the caller
// then starts the delayed repair.
void settle(eng::GameObject& car, const eng::Quat& rotation);

// Waits the repair delay, then repairs the car when it has a damage component.
eng::Routine delayedRepair(eng::GameObject& car);

}  // namespace game::respawn
