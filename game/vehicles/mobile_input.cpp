/*
 * Holds what the on-screen controls were last set to and applies the chosen control scheme. The
 * setters only clamp and store, leaving the car's reader to collect the values on its next physics
 * step, while LR_Control writes to the vehicle root at once. The scheme lives in the panel's flag
 * and buttons, in the GameMode preference and in the car reader's own flag. SetControl updates the
 * panel and the preference, and PausePanelControl also switches a car that is already running.
 */
#include "game/vehicles/mobile_input.hpp"

#include "engine/core/registry.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_reset.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/vehicles/car_settings.hpp"
#include "game/vehicles/mobile_input_get.hpp"

namespace game {

using eng::ScreenOrientation;

// Restores the stored scheme, falling back to "Button"; SetControl writes the mode back, so the
// preference exists from then on. Setting check makes the first LR_Control call look the car up by
// tag even if the scene already links one.
void MobileInput::start() {
    SetControl(eng::Prefs::getString(keys::GameMode, "Button"));
    check = true;
    applyOrientation(screenRot);
}

void MobileInput::applyOrientation(ScreenOrientation o) {
    using O = ScreenOrientation;
    // Landscape left also lets the device turn to landscape right (a phone held either way up).
    eng::Screen::setAutorotate(O::Portrait, o == O::Portrait || o == O::AutoRotation);
    // Worked through: LandscapeLeft allows both landscapes and no portrait, LandscapeRight allows
    // only itself, and AutoRotation allows all four.
    eng::Screen::setAutorotate(O::PortraitUpsideDown, o == O::PortraitUpsideDown || o == O::AutoRotation);
    eng::Screen::setAutorotate(O::LandscapeLeft, o == O::LandscapeLeft || o == O::AutoRotation);
    eng::Screen::setAutorotate(O::LandscapeRight, o == O::LandscapeLeft || o == O::LandscapeRight || o == O::AutoRotation);
    eng::Screen::setOrientation(o);
}

// Gives nullptr both when nothing carries the tag and when the tagged object has no MobileInput,
// so callers need a single test.
MobileInput* MobileInput::find() {
    eng::GameObject* panel = eng::findWithTag(tags::Canves);
    return panel ? panel->getComponent<MobileInput>() : nullptr;
}

// Pedal values run from 0 to 1 and steering from -1 to 1. A stored value stays until the next
// call, so a control has to send 0 on release.
void MobileInput::SetAccel(float f) { accel = eng::clamp(f, 0.0f, 1.0f); }
void MobileInput::SetBrake(float f) { brake = eng::clamp(f, 0.0f, 1.0f); }
void MobileInput::SetEbrake(float f) { ebrake = eng::clamp(f, 0.0f, 1.0f); }
void MobileInput::SetSteer(float f) { steer = eng::clamp(f, -1.0f, 1.0f); }

// Boost brings the throttle with it: true leaves accel at 1, false ends with accel at 0, whatever
// the pedal had set before.
void MobileInput::SetBoost(bool b) {
    SetAccel(1);
    boost = b;
    if (!b) SetAccel(0);
}

void MobileInput::LR_Control(float _setSteer) {
    // The car found first may have been replaced and destroyed since: then look again.
    if (check || !car) {
        // check is dropped even when the search finds nothing; the empty car reference then makes
        // the next call search again.
        car = eng::findWithTag(tags::Car);
        check = false;
    }
    if (!car) return;
    auto* vp = car->getComponent<eng::VehicleController>();
    // A car on its desktop input path takes no steering from the panel.
    if (!vp || !CarSettings::usesTouchInput(*car)) return;
    vp->setSteerInput(_setSteer);  // the vehicle root clamps to -1..1
}

// Either button may be left unlinked in the scene.
void MobileInput::showSteeringButtons(bool on) {
    if (leftButton) leftButton->setActive(on);
    if (rightButton) rightButton->setActive(on);
}

// An unknown mode changes neither buttons nor flag but is still stored. The car is not told here:
// its reader copies _Accelerometer when it starts, so a car already running keeps its scheme.
void MobileInput::SetControl(std::string mode) {
    if (mode == "Tilt") {
        showSteeringButtons(false);
        _Accelerometer = true;
    } else if (mode == "Button") {
        _Accelerometer = false;
        showSteeringButtons(true);
    }
    eng::Prefs::setString(keys::GameMode, mode);
}

// The switch for use during play. It has to reach the car's reader as well, because that copied
// the scheme at its start and does not look at the panel's flag again.
void MobileInput::PausePanelControl(std::string mode) {
    if (mode == "Tilt" || mode == "Button") {
        bool tilt = mode == "Tilt";
        showSteeringButtons(!tilt);
        _Accelerometer = tilt;
        eng::GameObject* c = eng::findWithTag(tags::Car);
        // The panel has already switched by this point; without a car only the preference keeps
        // its earlier value.
        if (!c) {
            eng::log::warn("MobileInput: no object tagged \"Car\"; the scheme \"", mode, "\" is not stored");
            return;
        }
        if (auto* reader = c->getComponent<MobileInputGet>()) reader->useAccelerometer = tilt;
    }
    eng::Prefs::setString(keys::GameMode, mode);
}

void MobileInput::Pause() {
    kit::sendAdverts({messages::ShowAdsMainMenu, messages::CacheInterstitialNew});
    // Scaled time stands still until other code sets the scale again; nothing in this class does.
    eng::Time::setTimeScale(0);
    if (pausePanel) pausePanel->setActive(true);
}

void MobileInput::RepairCar() {
    kit::sendAdvert(messages::ShowAdsMainMenu);
    // Searches afresh instead of trusting the stored reference, and keeps the result, so
    // LR_Control steers this car too.
    car = eng::findWithTag(tags::Car);
    if (!car) {
        eng::log::warn("MobileInput: no object tagged \"Car\" to repair");
        return;
    }
    // A car without a VehicleReset only logs a warning and the closing advert message is still
    // sent, whereas the missing car above returns before it.
    if (auto* reset = car->getComponent<eng::VehicleReset>()) reset->resetUpright();
    else eng::log::warn("MobileInput: the car '", car->name(), "' has no VehicleReset to put it upright");
    kit::sendAdvert(messages::CacheInterstitialNew);
}

void MobileInput::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }

// The quoted names are separate from the C++ identifiers, so renaming a member does not rename its
// registered entry.
void MobileInput::registerType() {
    eng::registerType<MobileInput>("MobileInput")
        .field("screenRot", &MobileInput::screenRot,
               {"Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "AutoRotation"})
        .field("pausePanel", &MobileInput::pausePanel)
        .field("car", &MobileInput::car)
        .field("leftButton", &MobileInput::leftButton)
        .field("rightButton", &MobileInput::rightButton)
        .field("check", &MobileInput::check)
        .field("_Accelerometer", &MobileInput::_Accelerometer)
        .field("aclDesable", &MobileInput::aclDesable)
        .field("accel", &MobileInput::accel)
        .field("brake", &MobileInput::brake)
        .field("steer", &MobileInput::steer)
        .field("ebrake", &MobileInput::ebrake)
        .field("boost", &MobileInput::boost)
        .action("SetAccel", &MobileInput::SetAccel)
        .action("SetBrake", &MobileInput::SetBrake)
        .action("SetEbrake", &MobileInput::SetEbrake)
        .action("SetSteer", &MobileInput::SetSteer)
        .action("SetBoost", &MobileInput::SetBoost)
        .action("LR_Control", &MobileInput::LR_Control)
        .action("SetControl", &MobileInput::SetControl)
        .action("PausePanelControl", &MobileInput::PausePanelControl)
        .action("Pause", &MobileInput::Pause)
        .action("RepairCar", &MobileInput::RepairCar)
        .action("ShowVideoAds", &MobileInput::ShowVideoAds);
}

}  // namespace game
