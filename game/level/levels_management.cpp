#include "game/level/levels_management.hpp"

#include "game/flow/stored_progress.hpp"

namespace game {

int LevelsManagement::missionSelected = 0;

void LevelsManagement::awake() { missionSelected = eng::Prefs::getInt(keys::missionSelect, 0); }

const LevelData* LevelsManagement::currentLevel() const {
    if (missionSelected < 0 || missionSelected >= static_cast<int>(levelData.size())) {
        eng::log::error("Drift scene has no level record for sub-level ", missionSelected, " (", levelData.size(),
                        " records)");
        return nullptr;
    }
    return &levelData[static_cast<size_t>(missionSelected)];
}

void LevelsManagement::registerType() {
    eng::registerRecord<LevelData>("LevelData")
        .field("playerPosition", &LevelData::playerPosition)
        .field("playerRotation", &LevelData::playerRotation)
        .field("levelTarget", &LevelData::levelTarget)
        .field("gameTimer", &LevelData::gameTimer);
    eng::registerType<LevelsManagement>("LevelsManagement")
        .field("levelData", &LevelsManagement::levelData)
        .staticField("missionSelected", &LevelsManagement::missionSelected);
}

}  // namespace game
