/*
 * Resets static members of the scoring objects, which belong to no scene and would otherwise carry
 * over between levels.
 */
#include "game/level/shared_level_state.hpp"

#include "game/objects/car_scores.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/spawn_thresh.hpp"

namespace game {

void resetSharedLevelState() {
    CarScores::_isCarCollided = false;
    SpawnThresh::count = 0;
    diamondScoring::playerRotation = eng::Quat::identity();
}

}  // namespace game
