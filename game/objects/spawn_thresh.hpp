#pragma once
// Out-of-bounds respawn: counts respawns in a level (the controller's respawn offer reads it).
#include "engine/core/api.hpp"

namespace game {

class SpawnThresh : public eng::Component {
public:
    static int count;
    static void registerType();
};

}  // namespace game
