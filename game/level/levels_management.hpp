#pragma once
// The drift scene's controller and its sub-level records. The sub-level of a visit is chosen
// from "missionSelect" when the controller is created and kept for the whole visit.
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace game {

struct LevelData {
    std::vector<eng::Vec3> playerPosition;  // [0]: start and drift-respawn position
    std::vector<eng::Vec3> playerRotation;  // [0]: start heading, Euler degrees
    int levelTarget = 0;                    // drift score that completes the sub-level
    float gameTimer = 0;                    // countdown length, seconds
};

class LevelsManagement : public eng::Component {
public:
    std::vector<LevelData> levelData;
    static int missionSelected;

    void awake() override;
    // The record of this visit, or nullptr when the scene has none for it.
    const LevelData* currentLevel() const;
    static void registerType();
};

}  // namespace game
ENG_RECORD(game::LevelData);
