/*
 * Gathers the mission components' type registrations into one call, which hands each its own
 * registerType.
 */
#include "game/missions/register.hpp"

#include "game/missions/mission_select.hpp"
#include "game/missions/money_collection.hpp"

namespace game {

void registerMissionsTypes() {
    MissionSelect::registerType();
    MoneyCollection::registerType();
    MoneyCollector::registerType();
}

}  // namespace game
