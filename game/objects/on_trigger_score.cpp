/*
 * Adds a fixed bonus to the drift controller when the player's car collides with the object,
 * refreshes the number on screen and calls the controller's completion check.
 */
#include "game/objects/on_trigger_score.hpp"

#include <string>

#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"

namespace game {

void OnTriggerScore::start() { _LevelManager = kit::findLevelController<LevelsManagement>(); }

void OnTriggerScore::onCollisionEnter(eng::Collision& collision) {
    if (!kit::isPlayerCar(collision)) return;
    if (!isCollided) {
        if (LevelsManagement* level = _LevelManager.get()) {
            level->hittingobjects += kBonus;
            if (level->hittingObjectText) level->hittingObjectText->setText(std::to_string(level->hittingobjects));
            level->isDriftTaskComplete();
        }
    }
    // Set even when no controller was found, so the car's first touch uses the object up either
    // way.
    isCollided = true;
}

void OnTriggerScore::registerType() {
    eng::registerType<OnTriggerScore>("OnTriggerScore")
        .field("_LevelManager", &OnTriggerScore::_LevelManager)
        .field("isCollided", &OnTriggerScore::isCollided);
}

}  // namespace game
