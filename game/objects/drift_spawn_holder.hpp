#pragma once
// The drift scene's respawn, on the player's car: a car whose rounded height reaches maxHieght is
// put back at the sub-level's start, turned to its start heading, stopped, and repaired two
// seconds later. Anywhere but the drift scene it removes itself.
#include "engine/core/api.hpp"

namespace game {

class LevelsManagement;

class DriftSpawnHolder : public eng::Component {
public:
    float maxHieght = 13.77f;
    eng::Ref<LevelsManagement> _LevelManager;

    void DelaySpawnRepair();

    void start() override;
    void update() override;
    void onDisable() override { respawning_ = false; }  // its routine ends with the car
    static void registerType();

private:
    eng::Routine respawnRoutine();
    bool respawning_ = false;
};

}  // namespace game
