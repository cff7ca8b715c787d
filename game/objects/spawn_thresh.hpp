#pragma once
// The stunt levels' out-of-bounds respawn, on the player's car. Once a threshold volume has armed
// it (ThresholdSpawner), a car whose rounded height is at most fallLimit is put back 5 units above
// the diamond it took last, turned as it faced when it took it, stopped, and repaired two seconds
// later. `count` is the level's number of respawns (the controller's respawn offer reads it).
// It never acts in the free-roam scenes.
#include <string>

#include "engine/core/api.hpp"

namespace game {

class ManagingLevel;
class LevelsManagement;

class SpawnThresh : public eng::Component {
public:
    static constexpr int kMaxIndex = 24;

    float fallLimit = 1;
    eng::Vec3 offset;
    eng::Ref<ManagingLevel> _LevelManager;
    std::string m_Scene;  // the scene's name when first started
    int clampVal = 0;     // the respawn index last used
    static int count;

    // The respawn index of a diamond name: its decimal number clamped to 0..24 (not a number: 0).
    static int indexFor(const std::string& diamondName);

    void DelaySpawnRepair();
    bool respawning() const { return respawning_; }

    void start() override;
    void update() override;
    void onDisable() override { respawning_ = false; }  // its routine ends with the car
    static void registerType();

private:
    eng::Routine respawnRoutine();
    eng::Ref<LevelsManagement> drift_;  // the drift scene's controller: a fall goes back to the sub-level's start
    bool respawning_ = false;  // one respawn at a time: the car is low until the routine moves it
};

}  // namespace game
