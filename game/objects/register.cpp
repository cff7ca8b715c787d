/*
 * Makes the object scripts known to the engine by calling the registerType of each class in turn.
 * The names, fields and actions stay with the classes, as in DriftSpawnHolder, so this list
 * changes only when a script is added, renamed or removed.
 */
#include "game/objects/register.hpp"

#include "game/objects/barrier_opening_script.hpp"
#include "game/objects/box_out.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/contact_helpers.hpp"
#include "game/objects/create_level.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/directional_arrow.hpp"
#include "game/objects/drift_spawn_holder.hpp"
#include "game/objects/hit_scoring.hpp"
#include "game/objects/level_info_texts.hpp"
#include "game/objects/pickups.hpp"
#include "game/objects/pushers.hpp"
#include "game/objects/rotating_hazards.hpp"
#include "game/objects/on_trigger_score.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "game/objects/speed_captured.hpp"
#include "game/objects/threshold_spawner.hpp"
#include "game/objects/ticket_booth.hpp"

namespace game {

// A new script needs both its header above and a line here; the include alone registers nothing.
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
    // The two ring scripts are registered separately because each binds a controller reference of
    // its own type.
    PickUp::registerType();
    PickingUP::registerType();
    RemeoveAnimationObject::registerType();
    box_out::registerType();
    BarrierOpeningScript::registerType();
    TicketBooth::registerType();
    // The base of these three, RotatingHazard, has no line: it is abstract, so only the subclasses
    // can be created.
    HammerRotation::registerType();
    FanRotation::registerType();
    Spinner::registerType();
    SpingBox::registerType();
    Ballz::registerType();
    OnTriggerScore::registerType();
    SpeedCaptured::registerType();
    DirectionalArrowScript::registerType();
    NewDirectionalArrow::registerType();
    // This and the next are two distinct types with near-identical names: the first states the
    // task, the second shows a tip.
    LevelInfoPanelTextMgt::registerType();
    LevelInfoPanelTextM::registerType();
    CreateLevel_::registerType();
    ThresholdSpawner::registerType();
    DriftSpawnHolder::registerType();
}

}  // namespace game
