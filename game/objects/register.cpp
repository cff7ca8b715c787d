#include "game/objects/register.hpp"

#include "game/objects/car_scores.hpp"
#include "game/objects/contact_helpers.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/hit_scoring.hpp"
#include "game/objects/pickups.hpp"
#include "game/objects/spawn_thresh.hpp"

namespace game {

void registerObjectsTypes() {
    CarScores::registerType();
    SpawnThresh::registerType();
    diamondScoring::registerType();
    SignBoardScoring::registerType();
    lightScoring::registerType();
    ObjScoring::registerType();
    helicoptorScoring::registerType();
    DestroyObjafterCollision::registerType();
    CarSurface::registerType();
    PickUp::registerType();
    PickingUP::registerType();
    RemeoveAnimationObject::registerType();
}

}  // namespace game
