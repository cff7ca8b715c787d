/*
 * Runs the target-based levels, with the scene's build index deciding the rules. onEnable turns
 * the index into a target count, and start places the targets, picks the mode and snapshots stored
 * progress. Outside callers raise hittingobjects or collectedRings and then ask for the next
 * pickup or a completion check, while update handles time-overs, the hit notice and the respawn
 * offer. The first successful check stores progress, pays against the snapshot and starts the
 * delayed win panel.
 */
#include "game/level/managing_level.hpp"

#include <random>

#include "engine/core/transform.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/rate_us.hpp"
#include "game/flow/names.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/kit.hpp"
#include "game/level/rings.hpp"
#include "game/level/shared_level_state.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

namespace {
// Build indices sort the scenes: 5 to 14 career, 15 to 24 trick, then one index each for the drift
// and free-drift scenes. The count tables in targetCountFor have one entry per index, so a changed
// range needs a changed table.
constexpr int kFirstCareer = 5, kLastCareer = 14;
constexpr int kFirstTrick = 15, kLastTrick = 24;
constexpr int kDriftScene = 25, kFreeDrift = 26;
constexpr float kTargetDrop = -1.41f;  // career and free-drift targets sit this far below their markers
constexpr float kDriftSwitchDelay = 3;
constexpr float kWinDelay = 3;
constexpr float kAlreadyHitShown = 2;
// Negative, so neither marker can be mistaken for a real target count.
constexpr int kMarkers = -2, kSceneValue = -1;

bool careerOrFreeDrift(int b) { return (b >= kFirstCareer && b <= kLastCareer) || b == kFreeDrift; }
bool trick(int b) { return b >= kFirstTrick && b <= kLastTrick; }
// A subset of the trick range: indices 19 to 24 also show the notice for a car already hit.
bool trafficTrick(int b) { return b >= 19 && b <= kLastTrick; }

void setText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}
}  // namespace

// The first two hold progress as it was when the visit started. coinPayment needs these older
// values because the store has already been updated by then.
int ManagingLevel::OnLevelComplete = 1;
int ManagingLevel::onLevelComp = 11;
int ManagingLevel::count = 0;

// Tables are indexed from the start of each range: index 7 reads career[2], which is 7, and index
// 17 reads trickLevels[2], which is 30. Index 15 yields kMarkers, meaning one target per marker.
// Indices outside the listed scenes, the drift scene among them, yield kSceneValue.
int ManagingLevel::targetCountFor(int b) {
    static constexpr int career[] = {3, 5, 7, 10, 12, 15, 17, 20, 22, 25};
    static constexpr int trickLevels[] = {kMarkers, 10, 30, 10, 10, 10, 15, 17, 20, 25};
    if (b >= kFirstCareer && b <= kLastCareer) return career[b - kFirstCareer];
    if (trick(b)) return trickLevels[b - kFirstTrick];
    if (b == kFreeDrift) return 50;
    return kSceneValue;
}

void ManagingLevel::awake() {
    kit::sendAdvert(messages::CacheInterstitialNew);
    ringsobject.assign(ringPosition.size(), nullptr);
    // Sized up front with empty slots, because placeTargets stores each copy at its marker's
    // index.
    breakingObject.assign(breakingObjectPosition.size(), nullptr);
    collectedRings = 0;
    hittingobjects = 0;
    setText(hittingObjectText, "0");

    spawner_ = eng::findObjectOfType<VehicleMenu>();
    if (!spawner_) {
        eng::log::error("ManagingLevel: the scene has no VehicleMenu to put the car in");
    } else if (!CarSpawnPoint) {
        eng::log::error("ManagingLevel: no CarSpawnPoint; the car starts where the spawner says");
    } else {
        spawner_->spawnPoint = CarSpawnPoint->transform().position();
        CarSpawnPoint->transform().setRotation(eng::Quat::identity());
        spawner_->spawnRot = {};  // the car comes unrotated
    }
}

void ManagingLevel::onEnable() {
    setText(AlreadyHit, "");
    // start, driftSetUp and update all branch on this value, so it has to be set before they run.
    BuildIndex = eng::SceneManager::activeScene().buildIndex();
    const int target = targetCountFor(BuildIndex);
    // Leaves totalObj and its label as the scene set them.
    if (target == kSceneValue) return;
    totalObj = target == kMarkers ? static_cast<int>(breakingObjectPosition.size()) : target;
    setText(TotalHit, "/ " + std::to_string(totalObj));
}

void ManagingLevel::start() {
    ResetStaticValues();
    // Must precede placeTargets. Only y is overwritten; x and z keep their scene values. A career
    // marker at height 2 gets its target at 0.59.
    _offSet.y = kTargetDrop;
    placeTargets();

    if (trick(BuildIndex)) {
        if (GameTimerObj) {
            GameTimerObj->setActive(true);
            timer_ = GameTimerObj->getComponent<GameTimerScript>();
        }
        if (timer_) {
            if (timer_->gameTimerText) timer_->gameTimerText->gameObject().setActive(true);
        } else {
            eng::log::error("ManagingLevel: trick level without a countdown (GameTimerObj with a GameTimerScript)");
        }
        // Read for trick levels alone, where coinPayment compares against it instead of
        // OnLevelComplete.
        onLevelComp = eng::Prefs::getInt(keys::LevelCompleteNew, 11);
        // Set even if no timer was found; update therefore tests timer_ as well. The mode also
        // selects the progress key and the fixed payment.
        isTimeMode = true;
    }
    OnLevelComplete = eng::Prefs::getInt(keys::LevelComplete, 1);

    // Static, so the generator is seeded once per run and continues across visits.
    static std::mt19937 rng{std::random_device{}()};
    // Both ends are included: 2, 3, 4 or 5. update compares it with SpawnThresh::count to time the
    // respawn offer.
    rand = std::uniform_int_distribution<int>(2, 5)(rng);

    winPopUp_ = kit::findPopUpContainer();
    if (eng::Prefs::getInt(keys::rate, 0) == 1) {
        if (RateUs* r = RateUs::_instance.get())
            r->Info();
        else
            eng::log::warn("ManagingLevel: no rate-us panels in this scene to show the task panel with");
    }
    soundManager::play(&soundManager::mm);
    driftSetUp();

    // Runs after placeTargets, as it needs the copies. The first child of each takes its slot
    // number as its name, "0", "1" and so on; empty slots keep their number unused.
    for (size_t i = 0; i < breakingObject.size(); ++i) {
        eng::GameObject* o = breakingObject[i].get();
        if (o && o->childCount() > 0) o->child(0)->setName(std::to_string(i));
    }
    internet_ = eng::findObjectOfType<CheckInernetConnection>();
}

// Copies the template onto each marker, keeping slot i for marker i. An absent marker leaves its
// slot empty without shifting the later ones.
void ManagingLevel::placeTargets() {
    if (breakingObjectPosition.empty()) return;
    if (!breakingObjectTemplate) {
        eng::log::error("ManagingLevel: ", breakingObjectPosition.size(), " target markers but no target template");
        return;
    }
    const eng::Vec3 offset = careerOrFreeDrift(BuildIndex) ? _offSet : eng::Vec3{};
    for (size_t i = 0; i < breakingObjectPosition.size(); ++i) {
        eng::Transform* marker = breakingObjectPosition[i].get();
        if (!marker) {
            eng::log::error("ManagingLevel: target marker ", i, " is missing");
            continue;
        }
        eng::GameObject* copy =
            eng::instantiate(*breakingObjectTemplate, marker->position() + offset, marker->rotation());
        copy->setActive(true);  // the template itself stays hidden in the scene
        breakingObject[i] = copy;
    }
}

// Index 25 alone turns drift mode on. Index 26 takes the other branch, although driftSwitch later
// enables the assist there too. Higher indices leave the mode and the menu alone and start no
// routine.
void ManagingLevel::driftSetUp() {
    if (BuildIndex > kFreeDrift) return;
    VehicleMenu* m = spawner_.get();
    if (BuildIndex == kDriftScene) {
        isDriftMode = true;
        if (m) {
            if (m->stuntText) m->stuntText->gameObject().setActive(true);
            if (m->assistToggle) m->assistToggle->setIsOn(true);
            if (m->stuntToggle) m->stuntToggle->setIsOn(true);
        }
    } else {
        isDriftMode = false;
        if (m) {
            if (m->stuntText) m->stuntText->gameObject().setActive(false);
            if (m->scoreText) m->scoreText->gameObject().setActive(false);
            if (m->assistToggle) m->assistToggle->setIsOn(false);
            if (m->stuntToggle) m->stuntToggle->setIsOn(false);
        }
    }
    startRoutine(driftSwitch());
}

eng::Routine ManagingLevel::driftSwitch() {
    co_await eng::WaitSeconds{kDriftSwitchDelay};
    // Tested after the wait, so the routine starts in ordinary levels too but ends without
    // touching the car.
    if (BuildIndex != kDriftScene && BuildIndex != kFreeDrift) co_return;
    VehicleMenu* m = spawner_.get();
    eng::DriftAssist* drift = m && m->newVehicle ? m->newVehicle->getComponent<eng::DriftAssist>() : nullptr;
    if (!drift) co_return;  // no car yet, or one without drift assist
    // Switched off first and back on only if the menu has finished activating the car. A non-null
    // drift implies a non-null menu, which makes the read of m below valid.
    drift->setEnabled(false);
    if (!m->activateCar) {
        drift->setEnabled(true);
        drift->maxDriftAngle = 90;
    }
}

void ManagingLevel::update() {
    // The timer's flag is consumed at the end of this block, so one expiry is handled once.
    if (isTimeMode && timer_ && timer_->isGameOver) {
        kit::showPopUp(winPopUp_.get(), kit::PopUp::TimeOver);
        eng::Time::setTimeScale(0);
        adshandler* ads = adshandler::find();
        if (internet_ && internet_->isConnected && ads && ads->HasVideoAdsAchievement_rewarded()) {
            // The second time-over with a video ready brings the offer; count then jumps to 3, and
            // further increments move it away from 2. start sets it back to 0.
            if (++count == 2) {
                kit::showPopUp(winPopUp_.get(), kit::PopUp::TimeOverOffer);
                count = 3;
            }
        }
        timer_->isGameOver = false;
    }

    if (trafficTrick(BuildIndex)) {
        if (CarScores::_isCarCollided) {
            setText(AlreadyHit, "Car Already Hit");
            // Cleared at once so that one collision starts one clearing routine rather than one
            // per frame.
            CarScores::_isCarCollided = false;
            startRoutine(clearAlreadyHit());
        }
    } else {
        setText(AlreadyHit, "");
    }

    // The offer waits for an exact match and is tried again each frame while the counts agree but
    // no video is ready.
    if (BuildIndex >= kFirstCareer && BuildIndex <= kLastCareer && rand == SpawnThresh::count && internet_ &&
        internet_->isConnected) {
        adshandler* ads = adshandler::find();
        if (ads && ads->HasVideoAdsAchievement_rewarded()) {
            kit::showPopUp(winPopUp_.get(), kit::PopUp::RespawnOffer);
            // Ends the match: with both at 3 the count becomes 13, beyond the highest possible
            // rand of 5, so the panel does not reopen on the next frame.
            SpawnThresh::count += 10;
        }
    }
}

eng::Routine ManagingLevel::clearAlreadyHit() {
    co_await eng::WaitSeconds{kAlreadyHitShown};
    setText(AlreadyHit, "");
}

// Uses the caller's index, not the BuildIndex field, and ignores anything outside 5 to 24.
// LevelTarget makes the same comparison without that limit.
void ManagingLevel::IsTaskComplete(int buildIndex) {
    if (buildIndex < kFirstCareer || buildIndex > kLastTrick) return;
    if (hittingobjects >= totalObj) completionStep();
}

void ManagingLevel::LevelTarget() {
    if (hittingobjects >= totalObj) completionStep();
}

void ManagingLevel::completionStep() {
    // Once per visit: further targets, or two reports in one frame, must not pay again or start a
    // second win delay.
    if (completed_) return;
    completed_ = true;
    // Time mode is tested first. The fallback values, 11, 21 and 1, are where each mode's progress
    // begins when nothing is stored.
    const char* key = isTimeMode ? keys::LevelCompleteNew : isDriftMode ? keys::LevelCompleteDrift : keys::LevelComplete;
    const int def = isTimeMode ? 11 : isDriftMode ? 21 : 1;
    // Index 5 gives 2, index 15 gives 12 and index 25 gives 22, each one above its mode's starting
    // value.
    const int nextLevel = eng::SceneManager::activeScene().buildIndex() - 3;
    // Equality passes too, so replaying the newest finished level rewrites the same number;
    // coinPayment then decides whether anything is due.
    if (nextLevel >= eng::Prefs::getInt(key, def)) {
        eng::Prefs::setInt(key, nextLevel);
        coinPayment(nextLevel);
    }
    if (soundManager* sm = soundManager::_instance.get())
        if (sm->lc) sm->lc->gameObject().setActive(true);
    startRoutine(winDelay());
}

void ManagingLevel::coinPayment(int nextLevel) {
    // The strict comparison stops replays from paying. Finishing index 5 for the first time
    // compares 1 with 2 and pays 3 * 1000 = 3000; on a later visit the snapshot is already 2, so
    // nothing is added.
    const int before = isTimeMode ? onLevelComp : OnLevelComplete;
    ScoreAdded = before < nextLevel;
    if (!ScoreAdded) return;
    const int pay = isTimeMode ? 5000 : totalObj * 1000;
    eng::Prefs::setInt(keys::Coins, eng::Prefs::getInt(keys::Coins, 0) + pay);
}

eng::Routine ManagingLevel::winDelay() {
    co_await kit::endOfFrameCountdown(kWinDelay);
    kit::showPopUp(winPopUp_.get(), kit::PopUp::Win);
    // Time stops only after the countdown, which could not finish at scale 0.
    eng::Time::setTimeScale(0);
}

// Uses the hit count as the index of the next sign: at 2, the third entry becomes collectable.
// Once the count reaches the list's size nothing is tagged, and empty entries are skipped.
void ManagingLevel::NextPickup() {
    if (hittingobjects >= 0 && hittingobjects < static_cast<int>(SignBoads.size()))
        if (eng::GameObject* o = SignBoads[static_cast<size_t>(hittingobjects)].get()) o->setTag(tags::PickUp);
}

// The same scheme for Lights, with its own length check since the two lists may differ in size.
void ManagingLevel::NextPickupLight() {
    if (hittingobjects >= 0 && hittingobjects < static_cast<int>(Lights.size()))
        if (eng::GameObject* o = Lights[static_cast<size_t>(hittingobjects)].get()) o->setTag(tags::PickUp);
}

void ManagingLevel::ResetStaticValues() {
    resetSharedLevelState();
    count = 0;
}

void ManagingLevel::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void ManagingLevel::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void ManagingLevel::CreateRings() {
    ringsobject = rings::create(ring.get(), ringPosition, true);
}

void ManagingLevel::NextRing() { rings::markNext(ringsobject, collectedRings); }

// Despite its name this turns a renderer on: that of the first child of the ring at
// collectedRings. The ring is tagged as a pickup even if it has no such child or renderer; an
// index past the last ring does nothing.
void ManagingLevel::DisappearMeshRenderer() {
    if (collectedRings < 0 || collectedRings >= static_cast<int>(ringsobject.size())) return;
    eng::GameObject* r = ringsobject[static_cast<size_t>(collectedRings)].get();
    if (!r) return;
    if (r->childCount() > 0)
        if (auto* mr = r->child(0)->getComponent<eng::MeshRenderer>()) mr->setEnabled(true);
    r->setTag(tags::PickUp);
}

// ResetStaticValues is static, so its action is bound through the member wrapper; the other
// actions bind their methods directly.
void ManagingLevel::registerType() {
    eng::registerType<ManagingLevel>("ManagingLevel")
        .field("ring", &ManagingLevel::ring)
        .field("ringPosition", &ManagingLevel::ringPosition)
        .field("ringsobject", &ManagingLevel::ringsobject)
        .field("breakingObjectPosition", &ManagingLevel::breakingObjectPosition)
        .field("breakingObjectTemplate", &ManagingLevel::breakingObjectTemplate)
        .field("breakingObject", &ManagingLevel::breakingObject)
        .field("SignBoads", &ManagingLevel::SignBoads)
        .field("Lights", &ManagingLevel::Lights)
        .field("CarSpawnPoint", &ManagingLevel::CarSpawnPoint)
        .field("collectedRings", &ManagingLevel::collectedRings)
        .field("hittingobjects", &ManagingLevel::hittingobjects)
        .field("ringCalculatorText", &ManagingLevel::ringCalculatorText)
        .field("hittingObjectText", &ManagingLevel::hittingObjectText)
        .field("TotalHit", &ManagingLevel::TotalHit)
        .field("AlreadyHit", &ManagingLevel::AlreadyHit)
        .field("totalObj", &ManagingLevel::totalObj)
        .field("GameTimerObj", &ManagingLevel::GameTimerObj)
        .field("BuildIndex", &ManagingLevel::BuildIndex)
        .field("isTimeMode", &ManagingLevel::isTimeMode)
        .field("isDriftMode", &ManagingLevel::isDriftMode)
        .field("_offSet", &ManagingLevel::_offSet)
        .field("ScoreAdded", &ManagingLevel::ScoreAdded)
        .field("rand", &ManagingLevel::rand)
        .staticField("OnLevelComplete", &ManagingLevel::OnLevelComplete)
        .staticField("onLevelComp", &ManagingLevel::onLevelComp)
        .staticField("count", &ManagingLevel::count)
        .action("IsTaskComplete", &ManagingLevel::IsTaskComplete)
        .action("NextPickup", &ManagingLevel::NextPickup)
        .action("NextPickupLight", &ManagingLevel::NextPickupLight)
        .action("LevelTarget", &ManagingLevel::LevelTarget)
        .action("ResetStaticValues", &ManagingLevel::resetStaticValuesAction)
        .action("ShowVideoAds", &ManagingLevel::ShowVideoAds)
        .action("showad", &ManagingLevel::showad)
        .action("CreateRings", &ManagingLevel::CreateRings)
        .action("NextRing", &ManagingLevel::NextRing)
        .action("DisappearMeshRenderer", &ManagingLevel::DisappearMeshRenderer);
}

}  // namespace game
