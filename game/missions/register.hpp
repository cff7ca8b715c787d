#pragma once

namespace game {

// The mission list and the mission run.
void registerMissionsTypes();

}  // namespace game
