/*
 * Gets the player's car into the scene and keeps the HUD in step with it. start raises
 * activateCar; update then calls spawn each frame until it succeeds, with obtainCar finding or
 * creating the car and bind connecting the camera, transmission, assists and texts to it. update
 * copies the option toggles into the flags before it spawns, so bind works with the current
 * choices. From the next frame on updateHud reads the references bind left behind and, through
 * ScoreMultiplier, starts the delayed routines that write and clear the drift text.
 */
#include "game/vehicles/vehicle_menu.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"
#include "engine/core/math.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/toggle.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/camera_rig.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/steering_mode_switcher.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "game/ads/rate_us.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/levels_management.hpp"
#include "game/vehicles/hud_format.hpp"
#include "game/vehicles/stunt_detect.hpp"

namespace game {

namespace {
constexpr int kFirstOwnCarIndex = 27;  // from here on a scene brings its own car
constexpr float kStuntTextHold = 2;    // runs down three times as fast as the frame time
constexpr float kDriftTextDelay = 2;   // seconds of game time
constexpr float kChaseCooldown = 1;    // seconds between chase vehicles
constexpr float kClearBelow = 5;       // metres of drift under which the drift text goes
const eng::Vec3 kAssistFlipPower{10, 10, -10};
const eng::Vec3 kAssistRotationCorrection{5, 1, 10};

// The bands are tested from the top down, since a distance over 500 is over 200 as well. Both
// limits are exclusive: exactly 500 still gets the middle colour and exactly 200 the lowest.
eng::Color bandColour(float d) {
    if (d > 500) return {1, 0, 0, 1};
    // Channels run from 0 to 1, so byte values are divided by 255.0f; a whole-number division
    // would turn 101 / 255 into 0 instead of about 0.4.
    if (d > 200) return {101 / 255.0f, 241 / 255.0f, 0, 1};
    return {254 / 255.0f, 251 / 255.0f, 0, 1};
}

// Switches the whole game object that carries the source, not just its playback; an unset
// reference is skipped.
void show(const eng::Ref<eng::AudioSource>& src, bool on) {
    if (src) src->gameObject().setActive(on);
}

// Counts a drift-text routine from its first line until its frame is freed, however it ends.
struct PendingText {
    // Tested by the destructor before it counts down, because count points into the menu and must
    // not be written once the menu is gone.
    eng::Ref<VehicleMenu> menu;
    int* count;
    PendingText(VehicleMenu* m, int& n) : menu(m), count(&n) { ++*count; }
    ~PendingText() {
        if (menu) --*count;
    }
    // A copy would count down a second time for a single count up, so copying is ruled out.
    PendingText(const PendingText&) = delete;
    PendingText& operator=(const PendingText&) = delete;
};
}  // namespace

eng::Ref<VehicleMenu> VehicleMenu::_instance;

bool VehicleMenu::bringsOwnCar(int buildIndex) { return buildIndex >= kFirstOwnCarIndex; }

int VehicleMenu::carIndexFor(int stored) { return stored < 0 || stored >= kCarCount ? 0 : stored; }

// If several menus wake, the last one is the one _instance refers to.
void VehicleMenu::awake() { _instance = this; }

void VehicleMenu::start() {
    activateCar = true;
    stuntMode = true;
    // A stored 1 keeps the panel away; with nothing stored the default of 0 lets it appear.
    if (eng::Prefs::getInt(keys::rate, 0) != 1) {
        RateUs* rate = RateUs::_instance.get();
        if (rate && rate->rateUsPanel)
            rate->rateUsPanel->setActive(true);
        else
            eng::log::warn("VehicleMenu: this scene has no rate-us panel to show");
    }
    if (soundManager* sm = soundManager::_instance.get()) {
        // The reset goes first, so the two switches after it have the last word.
        sm->resetAll();
        show(sm->gp, true);
        show(sm->mm, false);
    }
}

void VehicleMenu::update() {
    // This check only decides on the message, which is logged once. Each widget is tested again
    // below, so one missing toggle does not stop the others from being read.
    if (!autoShiftToggle || !assistToggle || !stuntToggle || !camToggle || !cam) {
        if (!missingWidgetsLogged_)
            eng::log::error("VehicleMenu on '", gameObject().name(),
                            "' lacks one of its option toggles or its camera rig; those options stay as they are");
        missingWidgetsLogged_ = true;
    }
    if (autoShiftToggle) autoShift = autoShiftToggle->isOn();
    if (assistToggle) assist = assistToggle->isOn();
    if (stuntToggle) stuntMode = stuntToggle->isOn();
    // Unlike autoShift and assist, which reach the car only in bind, this option takes effect
    // every frame.
    if (cam && camToggle) cam->stayFlat = camToggle->isOn();
    // Stops at exactly 0, the value SpawnChaseVehicleDamage tests for. Without the clamp the
    // countdown would step past 0 and the test would go on refusing chase vehicles.
    chaseCarSpawnTime = std::max(0.0f, chaseCarSpawnTime - eng::Time::deltaTime());

    // The HUD comes before the spawn, so a car bound below is first read on the next frame.
    if (vp) updateHud();

    // The flag falls only after a successful spawn, so whatever was lacking gets another chance
    // next frame. The stored index is read anew at each try.
    if (activateCar) {
        int index = carIndexFor(eng::Prefs::getInt(keys::CurrentCar, 0));
        if (spawn(index)) activateCar = false;
    }
}

void VehicleMenu::updateHud() {
    eng::VehicleController& v = *vp;
    if (speedText) speedLabel_.show(*speedText, hud::roundedMph(v.speed()), hud::mphText);
    if (trans && gearText) {
        // bind sets at most one of gearbox and varTrans, so the same text shows either a gear or a
        // ratio. With neither set it is left alone.
        if (gearbox)
            gearLabel_.show(*gearText, gearbox->currentGear(), [](int g) { return "Gear: " + hud::gearLabel(g); });
        else if (varTrans)
            ratioLabel_.show(*gearText, varTrans->currentRatio(),
                             [](float r) { return "Ratio: " + hud::formatFixed2(r); });
    }
    if (eng::VehicleEngine* e = engine.get()) {
        if (rpmMeter) rpmMeter->setValue(e->targetPitch());
        // The meter takes a fraction: a boost of 0.5 with a maxBoost of 2 gives 0.25. The test for
        // maxBoost above 0 keeps an engine without boost from causing a division by zero.
        if (e->maxBoost > 0 && boostMeter) boostMeter->setValue(e->boost / e->maxBoost);
    }
    if (stuntMode && stunter) {
        if (stunter->stuntString.empty()) {
            // A hold of 2 that falls by 3 per second clears the text about 0.67 seconds after the
            // stunt string goes empty. The clamp lets the test for 0 below succeed, and it also
            // lifts the initial -1 to 0 on the first pass.
            stuntEndTime = std::max(0.0f, stuntEndTime - 3 * eng::Time::deltaTime());
            if (stuntEndTime == 0 && stuntText) hud::showText(*stuntText, "");
        } else {
            // Refilled every frame while there is a stunt string, so the countdown starts only
            // once the string is empty.
            stuntEndTime = kStuntTextHold;
            if (stuntText) hud::showText(*stuntText, stunter->stuntString);
        }
        ScoreMultiplier();
    }
    if (propertySetter && propertySetterText) {
        // Presets 0 and 1 have their own wording; any other value reads as crab steering.
        int preset = propertySetter->preset();
        hud::showText(*propertySetterText,
                      preset == 0 ? "Normal Steering" : preset == 1 ? "Skid Steering" : "Crab Steering");
    }
}

// The result is dropped, so a request that fails here is repeated by update only if activateCar is
// still raised.
void VehicleMenu::SpawnVehicle(int vehicle) { spawn(vehicle); }

bool VehicleMenu::spawn(int vehicle) {
    int buildIndex = eng::SceneManager::activeScene().buildIndex();
    if (!obtainCar(vehicle, buildIndex)) return false;
    // A success rearms the message, so a later failure is logged again.
    spawnFailureLogged_ = false;
    bind(*newVehicle);
    return true;
}

void VehicleMenu::spawnFailed(const std::string& why) {
    // The spawn is tried again every frame; say why once.
    if (!spawnFailureLogged_) eng::log::error("VehicleMenu: the car can't be spawned yet: ", why);
    // Stays set until a spawn succeeds, so a second, different reason that turns up between tries
    // is not logged.
    spawnFailureLogged_ = true;
}

// Leaves the car in newVehicle and returns whether there is one. The checks go from scene to index
// to template to heading, and nothing is created until they have passed, so the repeated tries
// after a failed check leave no stray cars behind.
bool VehicleMenu::obtainCar(int vehicle, int buildIndex) {
    // The index in vehicle plays no part here; the car must already be set in newVehicle.
    if (bringsOwnCar(buildIndex)) {
        if (!newVehicle) spawnFailed("this scene's own car (newVehicle) is not set");
        return static_cast<bool>(newVehicle);
    }
    if (vehicle < 0 || vehicle >= static_cast<int>(vehicles.size())) {
        spawnFailed("there is no car template number " + std::to_string(vehicle) + " (" +
                    std::to_string(vehicles.size()) + " listed)");
        return false;
    }
    const std::string& name = vehicles[static_cast<size_t>(vehicle)];
    // Templates do not appear while the game runs: a missing one is asked for once.
    eng::GameObject* tmpl = name == missingTemplate_ ? nullptr : eng::loadTemplate(name);
    if (!tmpl) {
        // Only the latest missing name is kept, so a request for another car still looks its
        // template up.
        missingTemplate_ = name;
        spawnFailed("the car template '" + name + "' is missing");
        return false;
    }
    eng::Quat rotation;
    // The drift scene takes its heading as Euler angles from the record of the stored sub-level,
    // while other scenes turn the car to face along spawnRot. The position is spawnPoint in both
    // cases.
    if (buildIndex == scenes::kDriftSceneIndex) {
        _levelsmanagement = eng::findObjectOfType<LevelsManagement>();
        if (!_levelsmanagement) {
            spawnFailed("the drift scene has no LevelsManagement");
            return false;
        }
        int m = eng::Prefs::getInt(keys::missionSelect, 0);
        const auto& records = _levelsmanagement->levelData;
        if (m < 0 || m >= static_cast<int>(records.size())) {
            spawnFailed("the drift scene has no record for sub-level " + std::to_string(m));
            return false;
        }
        const LevelData& record = records[static_cast<size_t>(m)];
        if (record.playerRotation.empty()) {
            spawnFailed("drift record " + std::to_string(m) + " has no start heading");
            return false;
        }
        rotation = eng::Quat::euler(record.playerRotation.front());
    } else {
        rotation = eng::Quat::lookRotation(spawnRot, eng::VehicleController::worldUp());
    }
    newVehicle = eng::instantiate(*tmpl, spawnPoint, rotation);
    return static_cast<bool>(newVehicle);
}

// Can run again for a replacement car, so it looks the car's parts up afresh. A missing part is
// tolerated; a missing vehicle root is logged, and update then skips the HUD.
void VehicleMenu::bind(eng::GameObject& car) {
    if (cam) {
        // The target is set before initialize, so the rig already has the new car when it sets
        // itself up.
        cam->target = &car;
        cam->initialize();
    }
    vp = car.getComponent<eng::VehicleController>();
    if (!vp) eng::log::error("VehicleMenu: the car '", car.name(), "' has no vehicle root; its HUD stays empty");
    isCarSpawn = true;

    trans = car.getComponentInChildren<eng::VehicleTransmission>(true);
    // Both are cleared because the new car may have the other kind of transmission. updateHud asks
    // for gearbox first, so one left from an earlier car would hide the new car's ratio.
    gearbox.reset();
    varTrans.reset();
    if (eng::VehicleTransmission* t = trans.get()) {
        t->automatic = autoShift;
        if (vp) vp->brakeIsReverse = autoShift;
        if (auto* g = dynamic_cast<eng::GearboxTransmission*>(t)) {
            gearbox = g;
        } else if (auto* c = dynamic_cast<eng::ContinuousTransmission*>(t)) {
            varTrans = c;
            // The line above tied brakeIsReverse to autoShift; for a continuous transmission it
            // ends up true whatever the option says.
            if (!autoShift && vp) vp->brakeIsReverse = true;
        }
        if (soundManager* sm = soundManager::_instance.get()) {
            show(sm->es, true);
            show(sm->gp, true);
            show(sm->mm, false);
        }
    }

    if (auto* drift = car.getComponent<eng::DriftAssist>()) drift->setEnabled(assist);

    auto* air = car.getComponent<eng::AirControl>();
    auto* detector = car.getComponent<StuntDetect>();
    if (air && detector) {
        // Flip power and rotation correction exclude each other. With assist on, stunt mode gives
        // the first and normal mode the second; with assist off both are zero.
        air->flipPower = stuntMode && assist ? kAssistFlipPower : eng::Vec3{};
        air->rotationCorrection = assist && !stuntMode ? kAssistRotationCorrection : eng::Vec3{};
        air->stopFlip = assist;
        stunter = detector;
    }

    engine = car.getComponentInChildren<eng::VehicleEngine>(true);
    propertySetter = car.getComponent<eng::SteeringModeSwitcher>();
    if (stuntText) stuntText->gameObject().setActive(stuntMode);
    if (scoreText) scoreText->gameObject().setActive(stuntMode);
}

// Starts up to two routines per call, and none while the car is crashing or without a detector. At
// 60 frames a second the two-second delay keeps about 240 of them waiting.
void VehicleMenu::ScoreMultiplier() {
    if (vp && vp->crashing) return;
    if (!stunter) return;
    float d = stunter->driftDist;
    if (d >= 0) {
        // The colour changes at once, while the text for the same frame follows after the delay.
        if (scoreText) scoreText->color = bandColour(d);
        startRoutine(driftScoreText());
    }
    // Started for a negative distance too, so an old drift text still gets cleared.
    startRoutine(driftTextClear());
}

// Both read the drift distance when they resume, not when they start.
eng::Routine VehicleMenu::driftScoreText() {
    PendingText pending(this, pendingDriftTexts_);
    co_await eng::WaitSeconds{kDriftTextDelay};
    if (stunter && scoreText) {
        // Keyed by the whole metres shown, which change far less often than the distance.
        float d = stunter->driftDist;
        // Halves go to the even neighbour, so 12.5 shows as 12 and 13.5 as 14. A distance that is
        // not finite is shown as 0.
        driftLabel_.show(*scoreText, std::isfinite(d) ? eng::roundHalfEven(d) : 0.0,
                         [](double shown) { return "DRIFT + " + hud::formatN0(shown); });
    }
}

eng::Routine VehicleMenu::driftTextClear() {
    PendingText pending(this, pendingDriftTexts_);
    co_await eng::WaitSeconds{kDriftTextDelay};
    // The limit is exclusive: 4.9 metres clears the text, exactly 5 keeps it.
    if (stunter && scoreText && stunter->driftDist < kClearBelow) hud::showText(*scoreText, "");
}

void VehicleMenu::SpawnChaseVehicle() { SpawnChaseVehicleDamage(); }

void VehicleMenu::SpawnChaseVehicleDamage() {
    if (chaseCarSpawnTime != 0) return;
    // Set before the template is loaded, so a missing template is tried about once a second and
    // not on every call.
    chaseCarSpawnTime = kChaseCooldown;
    eng::GameObject* tmpl = eng::loadTemplate(chaseVehicleDamage);
    if (!tmpl) return;  // the engine has said which template is missing
    eng::GameObject* chaser =
        eng::instantiate(*tmpl, spawnPoint, eng::Quat::lookRotation(spawnRot, eng::VehicleController::worldUp()));
    if (auto* driver = chaser->getComponentInChildren<eng::ChaseDriver>(true))
        driver->target = newVehicle;
    else
        eng::log::error("VehicleMenu: the chase template '", chaseVehicleDamage, "' has no chase driver");
}

void VehicleMenu::NextSteeringMode() {
    if (propertySetter) propertySetter->nextPreset();
}

// Registers the public fields and the five actions by name. Working state such as the cached
// labels, the routine count and the log flags stays unregistered.
void VehicleMenu::registerType() {
    eng::registerType<VehicleMenu>("VehicleMenu")
        .field("cam", &VehicleMenu::cam)
        .field("spawnPoint", &VehicleMenu::spawnPoint)
        .field("spawnRot", &VehicleMenu::spawnRot)
        .field("vehicles", &VehicleMenu::vehicles)
        .field("chaseVehicle", &VehicleMenu::chaseVehicle)
        .field("chaseVehicleDamage", &VehicleMenu::chaseVehicleDamage)
        .field("chaseCarSpawnTime", &VehicleMenu::chaseCarSpawnTime)
        .field("newVehicle", &VehicleMenu::newVehicle)
        .field("autoShift", &VehicleMenu::autoShift)
        .field("assist", &VehicleMenu::assist)
        .field("stuntMode", &VehicleMenu::stuntMode)
        .field("autoShiftToggle", &VehicleMenu::autoShiftToggle)
        .field("assistToggle", &VehicleMenu::assistToggle)
        .field("stuntToggle", &VehicleMenu::stuntToggle)
        .field("speedText", &VehicleMenu::speedText)
        .field("gearText", &VehicleMenu::gearText)
        .field("rpmMeter", &VehicleMenu::rpmMeter)
        .field("boostMeter", &VehicleMenu::boostMeter)
        .field("propertySetterText", &VehicleMenu::propertySetterText)
        .field("stuntText", &VehicleMenu::stuntText)
        .field("scoreText", &VehicleMenu::scoreText)
        .field("camToggle", &VehicleMenu::camToggle)
        .field("vp", &VehicleMenu::vp)
        .field("engine", &VehicleMenu::engine)
        .field("trans", &VehicleMenu::trans)
        .field("gearbox", &VehicleMenu::gearbox)
        .field("varTrans", &VehicleMenu::varTrans)
        .field("stunter", &VehicleMenu::stunter)
        .field("stuntEndTime", &VehicleMenu::stuntEndTime)
        .field("activateCar", &VehicleMenu::activateCar)
        .field("propertySetter", &VehicleMenu::propertySetter)
        .staticField("_instance", &VehicleMenu::_instance)
        .field("isCarSpawn", &VehicleMenu::isCarSpawn)
        .field("_levelsmanagement", &VehicleMenu::_levelsmanagement)
        .action("SpawnVehicle", &VehicleMenu::SpawnVehicle)
        .action("SpawnChaseVehicle", &VehicleMenu::SpawnChaseVehicle)
        .action("SpawnChaseVehicleDamage", &VehicleMenu::SpawnChaseVehicleDamage)
        .action("ScoreMultiplier", &VehicleMenu::ScoreMultiplier)
        .action("NextSteeringMode", &VehicleMenu::NextSteeringMode);
}

}  // namespace game
