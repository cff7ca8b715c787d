#pragma once
// A trigger volume where the player's car leaves the level (past an edge, under the ground): the
// car passing through it arms the stunt-level respawn (SpawnThresh), which then puts it back once
// it is low enough. One flag for the whole game; only a respawn lowers it.
#include "engine/core/api.hpp"

namespace game {

class ThresholdSpawner : public eng::Component {
public:
    static bool Threshold;

    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

}  // namespace game
