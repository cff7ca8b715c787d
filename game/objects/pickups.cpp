/*
 * Lets rings be taken one after another by comparing each ring's object name with the controller's
 * collectedRings. start caches the sound and the controller and prepares the ring named "0"; a
 * trigger entry plays the sound, and only a matching ring goes on to raise the count, report to
 * the controller and hide itself. Both ring types share the helpers, a template covering their
 * different controller types.
 */
#include "game/objects/pickups.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {
// The first ring of a course is the target from the start, and silent.
void firstRing(eng::GameObject& o, eng::AudioSource* audio) {
    if (o.name() != "0") return;
    o.setTag(tags::PickUp);
    if (audio) audio->mute = true;
}
void play(const eng::Ref<eng::AudioSource>& a) {
    if (a) a->play();
}
template <class Level>
bool takeInOrder(eng::GameObject& o, Level& level) {
    // Names must be plain decimal numbers from 0 without gaps. With two rings taken the count is
    // 2, so "2" is accepted and raises it to 3; an earlier ring no longer matches and cannot count
    // twice.
    if (std::to_string(level.collectedRings) != o.name()) return false;
    ++level.collectedRings;
    if (level.ringCalculatorText) level.ringCalculatorText->setText(std::to_string(level.collectedRings));
    return true;
}
}  // namespace

void PickUp::start() {
    _audio = gameObject().getComponent<eng::AudioSource>();
    firstRing(gameObject(), _audio.get());
    _LevelManager = kit::findLevelController<LevelManager>();
}

void PickUp::onTriggerEnter(eng::Collider&) {
    // The sound comes before the order check, so a ring entered out of turn is still heard.
    play(_audio);
    if (!_LevelManager || !takeInOrder(gameObject(), *_LevelManager)) return;
    _LevelManager->IsTaskComplete();
    _LevelManager->NextRing();
    // The root is hidden, not just this object, so rings placed under one common root would vanish
    // together.
    gameObject().root()->setActive(false);
}

void PickUp::registerType() {
    eng::registerType<PickUp>("PickUp").field("_LevelManager", &PickUp::_LevelManager).field("_audio", &PickUp::_audio);
}

void PickingUP::start() {
    _audio = gameObject().getComponent<eng::AudioSource>();
    firstRing(gameObject(), _audio.get());
    _LevelManager = kit::findLevelController<ManagingLevel>();
}

void PickingUP::onTriggerEnter(eng::Collider&) {
    play(_audio);
    if (!_LevelManager || !takeInOrder(gameObject(), *_LevelManager)) return;
    _LevelManager->IsTaskComplete(eng::SceneManager::activeScene().buildIndex());
    gameObject().root()->setActive(false);
}

void PickingUP::registerType() {
    eng::registerType<PickingUP>("PickingUP")
        .field("_LevelManager", &PickingUP::_LevelManager)
        .field("_audio", &PickingUP::_audio);
}

void RemeoveAnimationObject::onTriggerEnter(eng::Collider& other) {
    if (kit::isPlayerCar(other)) gameObject().root()->setActive(false);
}

void RemeoveAnimationObject::registerType() { eng::registerType<RemeoveAnimationObject>("RemeoveAnimationObject"); }

}  // namespace game
