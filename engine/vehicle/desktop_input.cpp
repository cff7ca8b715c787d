/*
 * Reads the bound keys and the gamepad axes each update and writes steering, pedals, handbrake,
 * boost and air controls into the vehicle. Bindings and default sources are shared by the whole
 * process, while the keyboard steering ramp belongs to each component. setBinding rebuilds the
 * action's list of key names, and update only walks those lists, so a change to g_bindings must go
 * through it.
 */
#include "engine/vehicle/desktop_input.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

namespace {
std::function<bool(const std::string&)> g_defaultKeys;
std::function<float(const std::string&)> g_defaultAxes;

// The names asked for every frame, made once.
const std::string kRight = "right", kLeft = "left", kUp = "up", kDown = "down", kRightShift = "right shift",
                  kHorizontal = "Horizontal", kVertical = "Vertical";

const DriveBinding kDefaults[kDriveActionCount] = {
    {"w", ""}, {"s", ""}, {"a", ""}, {"d", ""}, {"space", "pad a"}, {"left shift", "pad x"},
};
DriveBinding g_bindings[kDriveActionCount] = {kDefaults[0], kDefaults[1], kDefaults[2],
                                              kDefaults[3], kDefaults[4], kDefaults[5]};
// Keys that drive an action whatever is bound.
const std::string* const kFixed[kDriveActionCount] = {&kUp, &kDown, &kLeft, &kRight, nullptr, &kRightShift};
// Clamps, so an action value out of range lands on the first or last entry instead of outside the
// arrays.
int slot(DriveAction a) { return std::clamp(static_cast<int>(a), 0, kDriveActionCount - 1); }

// What each action answers to, made when a binding changes rather than each frame.
std::vector<std::string> makeKeys(int i) {
    std::vector<std::string> keys;
    const std::string* names[] = {&g_bindings[i].key, &g_bindings[i].pad, kFixed[i]};
    for (const std::string* k : names)
        if (k && !k->empty()) keys.push_back(*k);
    return keys;
}
// Must stay below g_bindings, kFixed and the name strings: makeKeys reads them during static
// initialisation, which runs in the order of definition within a file.
std::vector<std::string> g_keys[kDriveActionCount] = {makeKeys(0), makeKeys(1), makeKeys(2),
                                                      makeKeys(3), makeKeys(4), makeKeys(5)};
}  // namespace

const DriveBinding& DesktopInput::binding(DriveAction a) { return g_bindings[slot(a)]; }
const DriveBinding& DesktopInput::defaultBinding(DriveAction a) { return kDefaults[slot(a)]; }
const std::vector<std::string>& DesktopInput::keysFor(DriveAction a) { return g_keys[slot(a)]; }
void DesktopInput::setBinding(DriveAction a, DriveBinding b) {
    g_bindings[slot(a)] = std::move(b);
    // The vector is replaced in place, so a reference from keysFor stays valid but shows the new
    // names.
    g_keys[slot(a)] = makeKeys(slot(a));
}
void DesktopInput::resetBindings() {
    for (int i = 0; i < kDriveActionCount; ++i) setBinding(static_cast<DriveAction>(i), kDefaults[i]);
}
const char* DesktopInput::actionName(DriveAction a) {
    static const char* names[kDriveActionCount] = {"Accelerate", "Brake", "Steer Left", "Steer Right", "Handbrake", "Boost"};
    return names[slot(a)];
}

void DesktopInput::setDefaultSources(std::function<bool(const std::string&)> keys,
                                     std::function<float(const std::string&)> axes) {
    g_defaultKeys = std::move(keys);
    g_defaultAxes = std::move(axes);
}

void DesktopInput::update() {
    // Keys and axes fall back separately: a component with its own keyHeld still uses the default
    // axes.
    const auto& keyHeld = this->keyHeld ? this->keyHeld : g_defaultKeys;
    const auto& axisValue = this->axisValue ? this->axisValue : g_defaultAxes;
    // With nothing connected it reads nothing, and leaves other drivers' inputs alone.
    if (!keyHeld && !axisValue) return;
    if (!vehicle_) vehicle_.reset(gameObject().getComponent<VehicleController>());
    VehicleController* v = vehicle_.get();
    if (!v) return;
    auto held = [&](DriveAction action) {
        if (!keyHeld) return false;
        for (const std::string& k : g_keys[slot(action)])
            if (keyHeld(k)) return true;
        return false;
    };
    auto axis = [&](const std::string& name) {
        if (!axisValue) return 0.0f;
        float x = axisValue(name);
        // A NaN or infinite reading counts as a centred stick, so it can't reach the vehicle's
        // inputs.
        return std::isfinite(x) ? clamp(x, -1.0f, 1.0f) : 0.0f;
    };
    float dt = Time::deltaTime();
    float keyTarget = (held(DriveAction::SteerRight) ? 1.0f : 0.0f) - (held(DriveAction::SteerLeft) ? 1.0f : 0.0f);
    // Keys steer in a ramp (a tap is not full lock); letting go returns at twice the rate.
    float rate = steerSpeed * (keyTarget == 0 || keyTarget * keySteer_ < 0 ? 2.0f : 1.0f);
    // At steerSpeed 5 and a 0.02 s frame the ramp moves 0.1, so full lock takes 0.2 s and centring
    // 0.1 s. Both steering keys held together give target 0 and centre the wheels too.
    keySteer_ = moveTowards(keySteer_, keyTarget, rate * dt);
    float padSteer = axis(kHorizontal);
    float padPedal = axis(kVertical);
    // The larger deflection wins. The two are not added, so a resting stick leaves the keys in
    // full control.
    float steer = std::fabs(padSteer) > std::fabs(keySteer_) ? padSteer : keySteer_;
    float accel = held(DriveAction::Accelerate) ? 1.0f : std::max(0.0f, padPedal);
    float brake = held(DriveAction::Brake) ? 1.0f : std::max(0.0f, -padPedal);
    v->setSteerInput(steer);
    v->setAccelInput(accel);
    v->setBrakeInput(brake);
    v->setEbrakeInput(held(DriveAction::Handbrake) ? 1.0f : 0.0f);
    v->setBoostButton(held(DriveAction::Boost));
    // In the air the same controls turn the car: steering yaws, the pedals pitch.
    v->setYawInput(steer);
    // Throttle and brake held together cancel to no pitch.
    v->setPitchInput(accel - brake);
}

}  // namespace eng
