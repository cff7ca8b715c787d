#include "game/objects/spawn_thresh.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/flow/names.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/respawn.hpp"
#include "game/objects/threshold_spawner.hpp"

namespace game {

int SpawnThresh::count = 0;

int SpawnThresh::indexFor(const std::string& diamondName) {
    if (diamondName.empty()) return 0;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(diamondName.c_str(), &end, 10);
    if (end == diamondName.c_str() || *end != '\0' || errno == ERANGE) {
        eng::log::warn("SpawnThresh: the last diamond's name \"", diamondName, "\" is no number; respawning at 0");
        return 0;
    }
    return static_cast<int>(std::clamp<long>(v, 0, kMaxIndex));
}

void SpawnThresh::start() {
    offset = {0, 5, 0};
    m_Scene = eng::SceneManager::activeScene().name();
    if (m_Scene == scenes::FreeMode || m_Scene == scenes::FreeModeNight) {
        eng::destroy(this);  // free roaming has no way back
        return;
    }
    // The drift scene has no diamonds: a fall there goes back to the sub-level's start (its island
    // stands in the sea, so a car driven off the edge would otherwise fall for ever). Without a
    // controller a fall stops the car where it is. The car does not report a scene's missing
    // controller: the level's own scripts do.
    eng::GameObject* controller = kit::levelControllerObject();
    _LevelManager = controller ? controller->getComponent<ManagingLevel>() : nullptr;
    drift_ = controller ? controller->getComponent<LevelsManagement>() : nullptr;
    if (!_LevelManager && !drift_)
        eng::log::warn("SpawnThresh: no ManagingLevel in '", m_Scene, "'; a fall stops the car where it is");
}

void SpawnThresh::update() {
    if (respawning_ || !ThresholdSpawner::Threshold) return;
    if (respawn::roundedHeight(transform()) > fallLimit) return;
    ++count;
    startRoutine(respawnRoutine());
}

eng::Routine SpawnThresh::respawnRoutine() {
    respawning_ = true;
    int index = indexFor(diamondScoring::DiamongName);
    // A name left from a longer level can point past this level's diamonds: the last one serves.
    // Without any, the car is stopped and repaired where it is.
    eng::Transform* point = nullptr;
    if (ManagingLevel* level = _LevelManager.get(); level && !level->breakingObjectPosition.empty()) {
        index = std::min(index, static_cast<int>(level->breakingObjectPosition.size()) - 1);
        point = level->breakingObjectPosition[static_cast<size_t>(index)].get();
    }
    clampVal = index;
    eng::Quat heading = diamondScoring::playerRotation;
    if (point) {
        transform().setPosition(point->position() + offset);
    } else if (const LevelData* record = drift_ ? drift_->currentLevel() : nullptr; record && !record->playerPosition.empty()) {
        transform().setPosition(record->playerPosition.front());
        heading = record->playerRotation.empty() ? transform().rotation() : eng::Quat::euler(record->playerRotation.front());
    }
    co_await eng::NextFixedStep{};
    respawn::settle(gameObject(), heading);
    DelaySpawnRepair();
    respawning_ = false;
}

void SpawnThresh::DelaySpawnRepair() { startRoutine(respawn::delayedRepair(gameObject())); }

void SpawnThresh::registerType() {
    eng::registerType<SpawnThresh>("SpawnThresh")
        .field("fallLimit", &SpawnThresh::fallLimit)
        .field("offset", &SpawnThresh::offset)
        .field("_LevelManager", &SpawnThresh::_LevelManager)
        .field("m_Scene", &SpawnThresh::m_Scene)
        .field("clampVal", &SpawnThresh::clampVal)
        .staticField("count", &SpawnThresh::count)
        .action("DelaySpawnRepair", &SpawnThresh::DelaySpawnRepair);
}

}  // namespace game
