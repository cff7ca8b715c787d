/*
 * Each frame the car's rounded height is compared with the limit, and reaching it starts one
 * routine that moves the car, waits for a physics step, then settles it and queues the repair. The
 * flag respawning_ spans that wait, so update cannot start a second routine meanwhile. The
 * controller fetched in start supplies the position and heading.
 */
#include "game/objects/drift_spawn_holder.hpp"

#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/objects/respawn.hpp"

namespace game {

void DriftSpawnHolder::start() {
    if (eng::SceneManager::activeScene().buildIndex() != scenes::kDriftSceneIndex) {
        eng::destroy(this);
        return;
    }
    _LevelManager = kit::findLevelController<LevelsManagement>();
}

void DriftSpawnHolder::update() {
    // The height is whole while the limit need not be: with 13.77, a car at 13.4 rounds to 13 and
    // drives on, one at 13.6 rounds to 14 and is put back.
    if (respawning_ || respawn::roundedHeight(transform()) < maxHieght) return;
    startRoutine(respawnRoutine());
}

eng::Routine DriftSpawnHolder::respawnRoutine() {
    respawning_ = true;
    // A scene without the sub-level's record (logged by the controller) stops the car where it is.
    const LevelData* level = _LevelManager ? _LevelManager->currentLevel() : nullptr;
    if (level && !level->playerPosition.empty()) transform().setPosition(level->playerPosition.front());
    co_await eng::NextFixedStep{};
    // Without a recorded rotation the car keeps the heading it has after the physics step.
    eng::Quat heading = transform().rotation();
    if (level && !level->playerRotation.empty()) heading = eng::Quat::euler(level->playerRotation.front());
    respawn::settle(gameObject(), heading);
    DelaySpawnRepair();
    respawning_ = false;
}

void DriftSpawnHolder::DelaySpawnRepair() { startRoutine(respawn::delayedRepair(gameObject())); }

void DriftSpawnHolder::registerType() {
    eng::registerType<DriftSpawnHolder>("DriftSpawnHolder")
        .field("maxHieght", &DriftSpawnHolder::maxHieght)
        .field("_LevelManager", &DriftSpawnHolder::_LevelManager)
        .action("DelaySpawnRepair", &DriftSpawnHolder::DelaySpawnRepair);
}

}  // namespace game
