/*
 * Runs a ring course from setup to payout. Setup builds the rings and hands the first position and
 * a heading to the vehicle menu. After that the component waits to be called: collectedRings is
 * the shared cursor, which NextRing uses to mark a ring and IsTaskComplete compares with the
 * number of positions. Completion passes through a one-time latch, stores progress at once, and
 * leaves the coins and the win panel to a timed routine.
 */
#include "game/level/level_manager.hpp"

#include "engine/core/transform.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/names.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/rings.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

void LevelManager::awake() {
    kit::sendAdvert(messages::CacheInterstitialNew);
    winPopUp_ = kit::findPopUpContainer();
    ringsobject.assign(ringPosition.size(), nullptr);
    collectedRings = 0;
    CreateRings();
    // The code below reads positions 0 and 1, so a shorter list must leave here; the menu then
    // keeps the spawn values it had.
    if (ringPosition.size() < 2) return;  // logged by the ring builder
    if (ring) ring->transform().lookAt(ringPosition[1]);
    if (VehicleMenu* m = eng::findObjectOfType<VehicleMenu>()) {
        m->spawnPoint = ringPosition[0];
        // The heading is a plain difference, not a unit vector: positions (0,0,0) and (0,0,20)
        // give (0,0,20).
        m->spawnRot = ringPosition[1] - ringPosition[0];
    } else {
        eng::log::error("LevelManager: the scene has no VehicleMenu to put the car at the first ring");
    }
}

void LevelManager::start() { soundManager::play(&soundManager::mm); }

void LevelManager::CreateRings() { ringsobject = rings::create(ring.get(), ringPosition, false); }

void LevelManager::IsTaskComplete() {
    // With 8 positions this passes at a count of exactly 8.
    if (collectedRings != static_cast<int>(ringPosition.size())) return;
    if (eng::GameObject* arrow = eng::findWithTag(tags::Arrow)) arrow->setActive(false);
    completionStep();
}

void LevelManager::NextRing() { rings::markNext(ringsobject, collectedRings); }

void LevelManager::completionStep() {
    if (completed_) return;  // the count cannot pass the last ring, but a direct call could repeat it
    completed_ = true;
    // Build index minus 2 is a career level number only up to the career's last unlock (11); a
    // course placed after the catalogue would otherwise open every career level at once.
    const int progress = eng::SceneManager::activeScene().buildIndex() - 2;
    constexpr int kLastCareerUnlock = 11;
    // Build index 13 gives 11, which is stored unless a higher value is already there; index 14
    // gives 12 and is only logged.
    if (progress > kLastCareerUnlock)
        eng::log::info("LevelManager: build index ", progress + 2, " is past the career; no career progress written");
    else if (progress >= eng::Prefs::getInt(keys::LevelComplete, 1))
        eng::Prefs::setInt(keys::LevelComplete, progress);
    if (soundManager* sm = soundManager::_instance.get())
        if (sm->lc) sm->lc->gameObject().setActive(true);
    startRoutine(winDelay());
}

eng::Routine LevelManager::winDelay() {
    co_await kit::endOfFrameCountdown(kWinDelay);
    kit::showPopUp(winPopUp_.get(), kit::PopUp::Win);
    eng::Prefs::setInt(keys::Coins, eng::Prefs::getInt(keys::Coins, 0) + collectedRings * kCoinsPerRing);
    // Stopping time must come after the countdown, which would stand still at scale 0. Eight rings
    // have paid 8 * 1000 = 8000 coins by now.
    eng::Time::setTimeScale(0);
}

void LevelManager::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void LevelManager::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void LevelManager::registerType() {
    eng::registerType<LevelManager>("LevelManager")
        .field("ring", &LevelManager::ring)
        .field("ringPosition", &LevelManager::ringPosition)
        .field("ringsobject", &LevelManager::ringsobject)
        .field("collectedRings", &LevelManager::collectedRings)
        .field("ringCalculatorText", &LevelManager::ringCalculatorText)
        .action("IsTaskComplete", &LevelManager::IsTaskComplete)
        .action("NextRing", &LevelManager::NextRing)
        .action("CreateRings", &LevelManager::CreateRings)
        .action("ShowVideoAds", &LevelManager::ShowVideoAds)
        .action("showad", &LevelManager::showad);
}

}  // namespace game
