#include "game/vehicles/desktop_controls.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "game/level/pause_panel.hpp"
#include "game/vehicles/mobile_input.hpp"

namespace game {

using eng::Input;

namespace {

// The player's bindings (the settings screen's), as the desktop input drives by them. Their key
// codes are resolved again only when a binding changes: this is asked several times a frame.
bool held(eng::DriveAction a) {
    struct Resolved {
        std::vector<std::string> names;
        std::vector<Input::KeyCode> codes;
    };
    static Resolved resolved[eng::kDriveActionCount];
    const std::vector<std::string>& names = eng::DesktopInput::keysFor(a);
    Resolved& r = resolved[static_cast<int>(a)];
    if (r.names != names) {
        r.names = names;
        r.codes.clear();
        for (const std::string& k : names) r.codes.push_back(Input::keyCode(k));
    }
    return Input::getAnyKey(r.codes);
}

template <std::size_t N>
bool pressed(const std::array<Input::KeyCode, N>& keys) {
    if (!Input::anyKeyDown()) return false;  // the usual answer, without looking at each key
    for (Input::KeyCode k : keys)
        if (Input::getKeyDown(k)) return true;
    return false;
}

float axis(const char* name) {
    float v = Input::getAxis(name);
    return std::isfinite(v) ? eng::clamp(v, -1.0f, 1.0f) : 0.0f;
}

}  // namespace

void DesktopControls::start() {
    panel_ = gameObject().getComponent<MobileInput>();
    if (!panel_) eng::log::warn("DesktopControls: '", gameObject().name(), "' has no MobileInput to press");
    // Without a real accelerometer the steering keys tilt the device; tilting its top away (W)
    // noses the car down in the air, as the desktop input's accelerator does.
    using eng::DesktopInput, eng::DriveAction;
    Input::setEmulationKeyLists(DesktopInput::keysFor(DriveAction::SteerLeft), DesktopInput::keysFor(DriveAction::SteerRight),
                                DesktopInput::keysFor(DriveAction::Brake), DesktopInput::keysFor(DriveAction::Accelerate));
}

void DesktopControls::update() {
    if (!panel_) return;
    MobileInput& p = *panel_;

    static const std::array pauseKeys{Input::keyCode("escape"), Input::keyCode("p"), Input::keyCode("pad start")};
    static const std::array repairKeys{Input::keyCode("r"), Input::keyCode("pad y")};
    if (pressed(pauseKeys)) {
        PausePanel* shown = p.pausePanel && p.pausePanel->activeInHierarchy() ? p.pausePanel->getComponent<PausePanel>()
                                                                              : nullptr;
        if (shown) shown->Resume();
        else if (eng::Time::timeScale() > 0) p.Pause();  // not over a finished level's frozen time
        return;
    }
    if (eng::Time::timeScale() == 0) return;  // paused or finished: the car is not driven
    if (pressed(repairKeys)) p.RepairCar();

    float pads = axis("Vertical");
    float accel = held(eng::DriveAction::Accelerate) ? 1.0f : std::max(0.0f, pads);
    float brake = held(eng::DriveAction::Brake) ? 1.0f : std::max(0.0f, -pads);
    float ebrake = held(eng::DriveAction::Handbrake) ? 1.0f : 0.0f;
    bool boost = held(eng::DriveAction::Boost);
    if (boost ? !p.boost : boost_) p.SetBoost(boost);
    boost_ = boost;
    // A held key or pedal keeps its value on the panel (releasing boost lets the accelerator go);
    // letting go sends 0 once, so the on-screen buttons own the value the rest of the time.
    auto press = [&p](float want, float& sent, float current, void (MobileInput::*set)(float)) {
        if (want > 0 ? want != current : sent > 0) (p.*set)(want);
        sent = want;
    };
    press(accel, accel_, p.accel, &MobileInput::SetAccel);
    press(brake, brake_, p.brake, &MobileInput::SetBrake);
    press(ebrake, ebrake_, p.ebrake, &MobileInput::SetEbrake);

    bool tilt = p._Accelerometer;
    if (tilt != tilt_) {
        tilt_ = tilt;
        steer_ = tilt ? 0.0f : 2.0f;  // back on the buttons: send the keys' steering at once
    }
    if (tilt) return;
    float keys = (held(eng::DriveAction::SteerRight) ? 1.0f : 0.0f) - (held(eng::DriveAction::SteerLeft) ? 1.0f : 0.0f);
    float stick = axis("Horizontal");
    float steer = std::fabs(stick) > std::fabs(keys) ? stick : keys;
    if (steer != steer_) p.LR_Control(steer_ = steer);
}

void DesktopControls::registerType() { eng::registerType<DesktopControls>("DesktopControls"); }

}  // namespace game
