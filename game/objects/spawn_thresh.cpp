#include "game/objects/spawn_thresh.hpp"

#include "engine/core/registry.hpp"

namespace game {

int SpawnThresh::count = 0;

void SpawnThresh::registerType() { eng::registerType<SpawnThresh>("SpawnThresh").staticField("count", &SpawnThresh::count); }

}  // namespace game
