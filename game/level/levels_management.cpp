/*
 * Controls one visit to a sub-level, from the stored selection to the reward. awake fixes the
 * selection and build index that start relies on; start fills the labels, hands over the spawn
 * point and launches a delayed routine that binds the car's StuntDetect. Once that reference is
 * set, update polls the score each frame, and it also consumes the timer's game-over flag. Both
 * completion checks share one latch and lead to completeTask, which stores progress and coins
 * before the delayed win panel.
 */
#include "game/level/levels_management.hpp"

#include <cmath>
#include <string>

#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/wheel.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/rate_us.hpp"
#include "game/flow/names.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/kit.hpp"
#include "game/level/shared_level_state.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

// These statics outlive a single controller. awake rewrites missionSelected and BuildIndex, and
// start zeroes count, so none of them carries a value over into a new visit.
int LevelsManagement::missionSelected = 0;
int LevelsManagement::count = 0;
int LevelsManagement::BuildIndex = 0;

namespace {

void setText(eng::ui::Text* t, const std::string& s) {
    if (t) t->setText(s);
}
void setShown(const eng::Ref<eng::ui::Text>& t, bool shown) {
    if (t) t->gameObject().setActive(shown);
}
void setToggle(const eng::Ref<eng::ui::Toggle>& t, bool on) {
    if (t) t->setIsOn(on);
}

// One row of the drift tyre table: friction pairs of the front (list 0, 1) and rear (2, 3)
// wheels, and what a car gets on top of them.
struct TyreRow {
    float frontForward = 4, frontSideways = 3;
    float rearForward = 6, rearSideways = 2;
};

// Car 3 differs from the default in its rear pair: 5 and 3 instead of 6 and 2. Whatever else sets
// a car apart is added in applyDriftTrim after the table.
TyreRow tyreRowFor(int currentCar) {
    switch (currentCar) {
        case 3: return {4, 3, 5, 3};
        case 5: return {4, 3, 6, 3};
        default: return {};  // 4 and every other car
    }
}

}  // namespace

void LevelsManagement::awake() {
    BuildIndex = eng::SceneManager::activeScene().buildIndex();
    missionSelected = eng::Prefs::getInt(keys::missionSelect, 0);
    // The win and time-over paths leave the scale at 0. The waits started later run on game time
    // and would not end without this.
    eng::Time::setTimeScale(1);
    kit::sendAdvert(messages::CacheInterstitialNew);
}

const LevelData* LevelsManagement::currentLevel() const {
    // The negative test must come before the cast to size_t, where -1 would turn into a huge
    // index. With 5 records the valid selections are 0 to 4.
    if (missionSelected < 0 || missionSelected >= static_cast<int>(levelData.size())) {
        // Scoring asks for the record every frame, so the flag keeps a bad selection from filling
        // the log. It is mutable because this method is const.
        if (missingLevelLogged_) return nullptr;
        missingLevelLogged_ = true;
        eng::log::error("Drift scene has no level record for sub-level ", missionSelected, " (", levelData.size(),
                        " records; \"", keys::missionSelect, "\" holds a value outside them)");
        return nullptr;
    }
    // The pointer leads into levelData itself and is valid only while that vector is not resized.
    return &levelData[static_cast<size_t>(missionSelected)];
}

void LevelsManagement::start() {
    const LevelData* level = currentLevel();
    hittingobjects = 0;
    setText(hittingObjectText.get(), "0");
    setText(TotalHit.get(), level ? "/ " + std::to_string(level->levelTarget) : "/ -");

    VehicleMenu* menu = VehicleMenu::_instance.get();
    if (menu && level && !level->playerPosition.empty()) menu->spawnPoint = level->playerPosition.front();
    // Kept for driftSwitch, which needs the menu again after its wait.
    spawner_ = menu;
    if (!spawner_) eng::log::error("LevelsManagement: the scene has no VehicleMenu");
    timer_ = eng::findObjectOfType<GameTimerScript>();
    if (!timer_) eng::log::error("LevelsManagement: the scene has no countdown (GameTimerScript)");
    ads_ = adshandler::find();

    ResetStaticValues();

    if (eng::Prefs::getInt(keys::rate, 0) == 1)
        if (RateUs* r = RateUs::_instance.get()) r->Info();

    soundManager::play(&soundManager::mm);

    isDriftMode = BuildIndex >= kDriftBuildIndex;
    if (menu) {
        setShown(menu->stuntText, isDriftMode);
        setShown(menu->scoreText, isDriftMode);
        setToggle(menu->assistToggle, isDriftMode);
        setToggle(menu->stuntToggle, isDriftMode);
        // The car may not exist yet at this point; driftSwitch repeats the switch-off after its
        // delay.
        if (!isDriftMode && menu->newVehicle)
            if (auto* assist = menu->newVehicle->getComponent<eng::DriftAssist>()) assist->setEnabled(false);
    }
    startRoutine(driftSwitch());

    // The main camera's own component is preferred; the scene-wide search is the fallback.
    if (eng::Camera* cam = eng::Camera::main()) internet_ = cam->gameObject().getComponent<CheckInernetConnection>();
    if (!internet_) internet_ = eng::findObjectOfType<CheckInernetConnection>();
}

eng::Routine LevelsManagement::driftSwitch() {
    co_await eng::WaitSeconds{kDriftSwitchDelay};
    if (!isDriftMode) {
        VehicleMenu* menu = spawner_.get();
        // A car counts as bound once activateCar is false and newVehicle is set. Outside drift
        // mode this is tried once, without polling.
        if (!menu || menu->activateCar || !menu->newVehicle) co_return;
        stunter_ = menu->newVehicle->getComponent<StuntDetect>();
        if (auto* assist = menu->newVehicle->getComponent<eng::DriftAssist>()) assist->setEnabled(false);
        co_return;
    }
    // A spawn the menu is still retrying (a broken scene or store) gets its trim when it comes.
    while (!switchCarToDrift()) co_await eng::NextFrame{};
}

// The result tells driftSwitch whether to stop polling: true after the trim was attempted or when
// there is no menu at all, false while a car may still arrive.
bool LevelsManagement::switchCarToDrift() {
    VehicleMenu* menu = spawner_.get();
    eng::GameObject* car = menu && !menu->activateCar ? menu->newVehicle.get() : nullptr;
    eng::VehicleController* root = car ? car->getComponent<eng::VehicleController>() : nullptr;
    if (!root) {
        if (!waitingForCarLogged_)
            eng::log::warn("LevelsManagement: no car bound after ", kDriftSwitchDelay,
                           " s; the drift trim waits for it");
        waitingForCarLogged_ = true;
        return !menu;  // without a spawner there is nothing to wait for
    }
    // Setting this reference is what starts the scoring in update. A car without StuntDetect still
    // gets its trim and ends the polling, but its score is not counted.
    stunter_ = car->getComponent<StuntDetect>();
    if (!stunter_) eng::log::error("LevelsManagement: the car '", car->name(), "' has no StuntDetect; no drift counts");
    applyDriftTrim(*root, eng::Prefs::getInt(keys::CurrentCar, 0));
    return true;
}

// Works in two passes: table values for the wheels first, then the extras of single cars, which
// must come second to build on the common settings. A car without a DriftAssist still gets its
// tyres.
bool LevelsManagement::applyDriftTrim(eng::VehicleController& car, int currentCar) {
    eng::GameObject& o = car.gameObject();
    eng::DriftAssist* assist = o.getComponent<eng::DriftAssist>();
    if (assist) {
        assist->setEnabled(true);
        assist->maxDriftAngle = kMaxDriftAngle;
    }
    const TyreRow row = tyreRowFor(currentCar);
    // Wheels beyond the fourth keep their settings; with fewer than four, those present are still
    // trimmed.
    const size_t n = std::min<size_t>(4, car.wheels.size());
    for (size_t i = 0; i < n; ++i) {
        eng::Wheel* w = car.wheels[i].get();
        if (!w) continue;
        // Wheels 0 and 1 form the front pair, 2 and 3 the rear. For car 3 the front gets 4 and 3,
        // the rear 5 and 3.
        const bool front = i < 2;
        w->forwardFriction = front ? row.frontForward : row.rearForward;
        w->sidewaysFriction = front ? row.frontSideways : row.rearSideways;
        w->feedbackRpmBias = 0.5f;
        w->slipDependence = eng::SlipDependence::Dependent;
    }
    // Gives nullptr for an index past the trimmed wheels, so the per-car extras skip absent wheels
    // instead of reading out of range.
    auto wheel = [&](size_t i) { return i < n ? car.wheels[i].get() : nullptr; };
    switch (currentCar) {
        case 3:
            if (eng::Wheel* w = wheel(3)) w->sidewaysSlipDependence = 1.5f;
            break;
        case 4:
            for (size_t i : {size_t{2}, size_t{3}})
                if (eng::Wheel* w = wheel(i)) w->forwardSlipDependence = w->sidewaysSlipDependence = 1.25f;
            if (assist) {
                assist->autoSteerDrift = true;
                assist->downforce = 3;
            }
            break;
        case 5:
            if (assist) assist->driftSpinAssist = 2.5f;
            break;
        default: break;
    }
    // Tested last on purpose of the result: false reports an incomplete set, but the values
    // already applied stay. switchCarToDrift ignores the answer, so a short car is not retried
    // each frame.
    if (n < 4) {
        eng::log::error("LevelsManagement: the car '", o.name(), "' has ", car.wheels.size(),
                        " wheels; the drift tyres need four");
        return false;
    }
    return true;
}

// The scene's container, or the one found by name when the scene leaves `winPopUp` unset.
eng::GameObject* LevelsManagement::popUp() {
    // A successful search is kept; after a failed one the field stays unset and the next call
    // searches again.
    if (!winPopUp) winPopUp = kit::findPopUpContainer();
    return winPopUp.get();
}

void LevelsManagement::update() {
    // isGameOver works as a one-shot message: it is handled here and cleared below in either case,
    // so one expiry is not counted again on the next frame.
    if (GameTimerScript* timer = timer_.get(); timer && timer->isGameOver) {
        // A completed sub-level has won: its countdown running out during the win delay changes
        // nothing.
        if (!isTaskCompleted_) {
            kit::showPopUp(popUp(), kit::PopUp::TimeOver);
            eng::Time::setTimeScale(0);
            if (internet_ && internet_->isConnected && ads_ && ads_->HasVideoAdsAchievement_rewarded()) {
                // The first time-over with a video ready makes count 1 and shows just the
                // time-over panel. The second makes it 2, adds the offer panel and moves on to 3.
                // Later ones give 4, 5 and so on, so the offer comes once per visit. Time-overs
                // without a ready video are not counted.
                ++count;
                if (count == 2) {
                    kit::showPopUp(popUp(), kit::PopUp::TimeOverOffer);
                    count = 3;
                }
            }
        }
        timer->isGameOver = false;
    }
    if (stunter_) isDriftTaskComplete();
}

void LevelsManagement::isDriftTaskComplete() {
    StuntDetect* s = stunter_.get();
    if (!s) return;  // before the drift switch: bonus points show from the first frame after it
    // A score of 12.5 with 2 bonus points gives 14.5 and shows 14; with 3 points, 15.5 shows 16.
    const double shown = std::nearbyint(static_cast<double>(s->score) + hittingobjects);  // halves to even
    setText(hittingObjectText.get(), std::to_string(static_cast<long long>(shown)));
    const LevelData* level = currentLevel();
    // Bonus points do not help here: with a target of 500, a score of 480 and 30 points display
    // 510 but do not complete the sub-level.
    if (level && s->score >= static_cast<float>(level->levelTarget) && !isTaskCompleted_) {
        // Set before completeTask, since this check runs every frame and the score stays above the
        // target.
        isTaskCompleted_ = true;
        completeTask();
    }
}

// The counterpart for bonus points: it compares hittingobjects alone with the target, and the
// shared latch prevents a second reward after a drift completion.
void LevelsManagement::IsTaskComplete() {
    const LevelData* level = currentLevel();
    if (level && hittingobjects >= level->levelTarget && !isTaskCompleted_) {
        isTaskCompleted_ = true;
        completeTask();
    }
}

void LevelsManagement::completeTask() {
    int completed = eng::Prefs::getInt(keys::missionCompleted, 0);
    const int selected = eng::Prefs::getInt(keys::missionSelect, 0);
    if (completed < 0) {
        // A damaged store would otherwise pay on every replay: count it as nothing unlocked.
        eng::log::warn("\"", keys::missionCompleted, "\" holds ", completed, "; taken as 0");
        completed = 0;
    }
    // With 2 completed, finishing sub-level 2 stores 3 and pays 5000, while replaying sub-level 1
    // changes nothing. Progress rises by one step even if the selection lies further ahead.
    if (completed <= selected) {
        eng::Prefs::setInt(keys::missionCompleted, completed + 1);
        ScoreAdded = true;
        eng::Prefs::setInt(keys::Coins, eng::Prefs::getInt(keys::Coins, 0) + kCompletionCoins);
    }
    if (soundManager* sm = soundManager::_instance.get(); sm && sm->lc) sm->lc->gameObject().setActive(true);
    startRoutine(winDelay());
}

eng::Routine LevelsManagement::winDelay() {
    co_await kit::endOfFrameCountdown(kWinDelay);
    kit::showPopUp(popUp(), kit::PopUp::Win);
    // Must follow the countdown, which needs running game time to finish.
    eng::Time::setTimeScale(0);
}

// Clears count together with the shared level state. It is static, so the registry action binds
// the member wrapper resetStaticValuesAction instead.
void LevelsManagement::ResetStaticValues() {
    resetSharedLevelState();
    count = 0;
}

void LevelsManagement::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void LevelsManagement::registerType() {
    eng::registerRecord<LevelData>("LevelData")
        .field("playerPosition", &LevelData::playerPosition)
        .field("playerRotation", &LevelData::playerRotation)
        .field("levelTarget", &LevelData::levelTarget)
        .field("gameTimer", &LevelData::gameTimer);
    eng::registerType<LevelsManagement>("LevelsManagement")
        .staticField("missionSelected", &LevelsManagement::missionSelected)
        .field("ScoreAdded", &LevelsManagement::ScoreAdded)
        .field("hittingObjectText", &LevelsManagement::hittingObjectText)
        .field("TotalHit", &LevelsManagement::TotalHit)
        .field("hittingobjects", &LevelsManagement::hittingobjects)
        .field("winPopUp", &LevelsManagement::winPopUp)
        .staticField("count", &LevelsManagement::count)
        .field("levelData", &LevelsManagement::levelData)
        .staticField("BuildIndex", &LevelsManagement::BuildIndex)
        .field("isDriftMode", &LevelsManagement::isDriftMode)
        .action("isDriftTaskComplete", &LevelsManagement::isDriftTaskComplete)
        .action("IsTaskComplete", &LevelsManagement::IsTaskComplete)
        .action("ResetStaticValues", &LevelsManagement::resetStaticValuesAction)
        .action("showad", &LevelsManagement::showad);
}

}  // namespace game
