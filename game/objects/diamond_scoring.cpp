/*
 * Handles the pickup of one diamond: the car's entry records the name and facing in class-level
 * state, adds to the level's count, and takes the diamond out of play. The box collider doubles as
 * the "taken" mark, so it is switched off along with the counting. The mesh disappears at once,
 * while a coroutine switches off the whole root object a second later.
 */
#include "game/objects/diamond_scoring.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {
constexpr int kFreeDrift = 26;  // counts, never completes
constexpr float kHolderHideDelay = 1;
}  // namespace

std::string diamondScoring::DiamongName = "0";
eng::Quat diamondScoring::playerRotation = eng::Quat::identity();

void diamondScoring::start() {
    // Every diamond resets the shared name as it starts, so a name recorded in an earlier scene
    // does not carry over.
    DiamongName.assign(1, '0');  // not = "0": GCC 12 warns falsely (-Wrestrict) on that at -O2
    _LevelManager = kit::findLevelController<ManagingLevel>();
    _audio = gameObject().getComponent<eng::AudioSource>();
}

void diamondScoring::onTriggerEnter(eng::Collider& other) {
    if (!kit::isPlayerCar(other)) return;
    auto* box = gameObject().getComponent<eng::BoxCollider>();
    // A car has several colliders and each can enter; without this test one diamond could count
    // more than once.
    if (box && !box->enabled()) return;  // taken already; another part of the car came in
    DiamongName = gameObject().name();
    // The direction runs from the entering collider to the diamond, with the vehicle's world up as
    // the upright axis.
    playerRotation = eng::Quat::lookRotation(transform().position() - other.transform().position(),
                                             eng::VehicleController::worldUp());
    if (_audio) _audio->play();
    if (!_LevelManager) return;
    ManagingLevel& level = *_LevelManager;
    ++level.hittingobjects;
    if (box) box->setEnabled(false);
    if (level.hittingObjectText) level.hittingObjectText->setText(std::to_string(level.hittingobjects));
    // Without its tag the diamond drops out of tag look-ups such as the guidance arrow's, though
    // its object stays active for another second.
    gameObject().setTag(tags::Untagged);
    const int scene = eng::SceneManager::activeScene().buildIndex();
    // IsTaskComplete runs after the count was raised, so this diamond is included in its check.
    if (scene != kFreeDrift) level.IsTaskComplete(scene);
    if (auto* r = gameObject().getComponent<eng::MeshRenderer>()) r->setEnabled(false);
    startRoutine(hideHolder());
}

eng::Routine diamondScoring::hideHolder() {
    co_await eng::WaitSeconds{kHolderHideDelay};
    gameObject().root()->setActive(false);
}

void diamondScoring::registerType() {
    eng::registerType<diamondScoring>("diamondScoring")
        .field("_LevelManager", &diamondScoring::_LevelManager)
        .field("_audio", &diamondScoring::_audio)
        .staticField("DiamongName", &diamondScoring::DiamongName)
        .staticField("playerRotation", &diamondScoring::playerRotation);
}

}  // namespace game
