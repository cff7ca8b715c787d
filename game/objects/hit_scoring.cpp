/*
 * Turns collisions and trigger entries of the player's car into hits on the level controller found
 * in start. Each handler first rejects other objects, a missing controller and a target already
 * hit, then raises hittingobjects, updates the text and retags the target before calling
 * IsTaskComplete. Boards and lights share one helper and differ in the member function that moves
 * the course on; the two trigger scorers use disabled colliders instead of a flag to remember a
 * hit.
 */
#include "game/objects/hit_scoring.hpp"

#include "engine/core/registry.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {
void hideFirstChild(eng::GameObject& o) {
    if (o.childCount() > 0) o.child(0)->setActive(false);
}
// An unset reference or an object lacking a box collider is passed over, so a helicopter with only
// one trigger object can still score.
void switchOffBoxCollider(const eng::Ref<eng::GameObject>& o) {
    if (!o) return;
    if (auto* box = o->getComponent<eng::BoxCollider>()) box->setEnabled(false);
}
// Sign-boards and road lights count alike, once each; only the course's next target differs.
void countCourseTarget(eng::GameObject& target, ManagingLevel& level, void (ManagingLevel::*next)()) {
    // The count goes up before IsTaskComplete is called, so the controller's number already
    // includes this hit.
    HitReport::count(level);
    target.setTag(tags::Untagged);
    hideFirstChild(target);
    level.IsTaskComplete(level.BuildIndex);
    (level.*next)();
}
}  // namespace

// The total lives on the controller, so all targets of a level add to the same number: hits on
// three different boards show 3. It rises even when the scene has no text to show it.
void HitReport::count(ManagingLevel& level) {
    ++level.hittingobjects;
    if (level.hittingObjectText) level.hittingObjectText->setText(std::to_string(level.hittingobjects));
}

// ---- SignBoardScoring

void SignBoardScoring::start() {
    // Only the board named "0" is tagged here; the later ones get their turn through NextPickup as
    // the course advances.
    if (gameObject().name() == "0") gameObject().setTag(tags::PickUp);
    _LevelManager = kit::findLevelController<ManagingLevel>();
}

void SignBoardScoring::onCollisionEnter(eng::Collision& collision) {
    // The controller is checked before the flag is set, so a touch without one does not use up the
    // board.
    if (isIsCollided || !kit::isPlayerCar(collision) || !_LevelManager) return;
    isIsCollided = true;
    countCourseTarget(gameObject(), *_LevelManager, &ManagingLevel::NextPickup);
}

void SignBoardScoring::registerType() {
    eng::registerType<SignBoardScoring>("SignBoardScoring")
        .field("_LevelManager", &SignBoardScoring::_LevelManager)
        .field("isIsCollided", &SignBoardScoring::isIsCollided);
}

// ---- lightScoring

void lightScoring::start() { _LevelManager = kit::findLevelController<ManagingLevel>(); }

void lightScoring::onCollisionEnter(eng::Collision& collision) {
    if (isIsCollided || !kit::isPlayerCar(collision) || !_LevelManager) return;
    isIsCollided = true;
    countCourseTarget(gameObject(), *_LevelManager, &ManagingLevel::NextPickupLight);
}

void lightScoring::registerType() {
    eng::registerType<lightScoring>("lightScoring")
        .field("_LevelManager", &lightScoring::_LevelManager)
        .field("isIsCollided", &lightScoring::isIsCollided);
}

// ---- ObjScoring

void ObjScoring::start() { _LevelManager = kit::findLevelController<ManagingLevel>(); }

void ObjScoring::onTriggerEnter(eng::Collider& other) {
    if (!kit::isPlayerCar(other) || !_LevelManager) return;
    eng::Collider* own = gameObject().getComponent<eng::Collider>();
    if (own && !own->enabled()) return;  // already counted (trigger events may still be queued)
    ManagingLevel& level = *_LevelManager;
    HitReport::count(level);
    if (own) own->setEnabled(false);
    gameObject().setTag(tags::Untagged);
    // The index is read from the active scene here, where the other scorers pass the controller's
    // own BuildIndex.
    level.IsTaskComplete(eng::SceneManager::activeScene().buildIndex());
}

void ObjScoring::registerType() {
    eng::registerType<ObjScoring>("ObjScoring").field("_LevelManager", &ObjScoring::_LevelManager);
}

// ---- helicoptorScoring

void helicoptorScoring::start() {
    gameObject().setTag(tags::PickUp);
    _LevelManager = kit::findLevelController<ManagingLevel>();
}

void helicoptorScoring::onTriggerEnter(eng::Collider& other) {
    if (!kit::isPlayerCar(other) || !_LevelManager) return;
    // Both trigger boxes may report the same pass; the first switched off means it counted.
    auto* box1 = BoxCollider_1 ? BoxCollider_1->getComponent<eng::BoxCollider>() : nullptr;
    if (box1 && !box1->enabled()) return;
    // Without a first box to consult, the tag serves as the mark: start sets PickUp and a counted
    // pass sets Untagged, so the next pass stops here.
    if (!box1 && gameObject().compareTag(tags::Untagged)) return;
    ManagingLevel& level = *_LevelManager;
    ++level.hittingobjects;
    // Both boxes go off in the same call, so an entry reported by the second one finds the first
    // disabled and leaves early.
    switchOffBoxCollider(BoxCollider_1);
    switchOffBoxCollider(BoxCollider_2);
    gameObject().setTag(tags::Untagged);
    if (level.hittingObjectText) level.hittingObjectText->setText(std::to_string(level.hittingobjects));
    eng::log::info("Hitting Objects are ", level.hittingobjects);
    level.IsTaskComplete(level.BuildIndex);
}

void helicoptorScoring::registerType() {
    eng::registerType<helicoptorScoring>("helicoptorScoring")
        .field("BoxCollider_1", &helicoptorScoring::BoxCollider_1)
        .field("BoxCollider_2", &helicoptorScoring::BoxCollider_2)
        .field("_LevelManager", &helicoptorScoring::_LevelManager);
}

}  // namespace game
