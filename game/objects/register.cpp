#include "game/objects/register.hpp"

#include "game/objects/car_scores.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/spawn_thresh.hpp"

namespace game {

void registerObjectsTypes() {
    CarScores::registerType();
    SpawnThresh::registerType();
    diamondScoring::registerType();
}

}  // namespace game
