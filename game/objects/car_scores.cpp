#include "game/objects/car_scores.hpp"

#include "engine/core/registry.hpp"

namespace game {

bool CarScores::_isCarCollided = false;

void CarScores::registerType() { eng::registerType<CarScores>("CarScores").staticField("_isCarCollided", &CarScores::_isCarCollided); }

}  // namespace game
