#include "engine/vehicle/desktop_input.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

namespace {
std::function<bool(const std::string&)> g_defaultKeys;
std::function<float(const std::string&)> g_defaultAxes;

// The names asked for every frame, made once.
const std::string kRight = "right", kD = "d", kLeft = "left", kA = "a", kUp = "up", kW = "w", kDown = "down",
                  kS = "s", kSpace = "space", kPadA = "pad a", kLeftShift = "left shift",
                  kRightShift = "right shift", kPadX = "pad x", kHorizontal = "Horizontal", kVertical = "Vertical";
}  // namespace

void DesktopInput::setDefaultSources(std::function<bool(const std::string&)> keys,
                                     std::function<float(const std::string&)> axes) {
    g_defaultKeys = std::move(keys);
    g_defaultAxes = std::move(axes);
}

void DesktopInput::update() {
    const auto& keyHeld = this->keyHeld ? this->keyHeld : g_defaultKeys;
    const auto& axisValue = this->axisValue ? this->axisValue : g_defaultAxes;
    // With nothing connected it reads nothing, and leaves other drivers' inputs alone.
    if (!keyHeld && !axisValue) return;
    if (!vehicle_) vehicle_.reset(gameObject().getComponent<VehicleController>());
    VehicleController* v = vehicle_.get();
    if (!v) return;
    auto held = [&](const std::string& a, const std::string& b, const std::string* c = nullptr) {
        if (!keyHeld) return false;
        return keyHeld(a) || keyHeld(b) || (c && keyHeld(*c));
    };
    auto axis = [&](const std::string& name) {
        if (!axisValue) return 0.0f;
        float x = axisValue(name);
        return std::isfinite(x) ? clamp(x, -1.0f, 1.0f) : 0.0f;
    };
    float dt = Time::deltaTime();
    float keyTarget = (held(kRight, kD) ? 1.0f : 0.0f) - (held(kLeft, kA) ? 1.0f : 0.0f);
    // Keys steer in a ramp (a tap is not full lock); letting go returns at twice the rate.
    float rate = steerSpeed * (keyTarget == 0 || keyTarget * keySteer_ < 0 ? 2.0f : 1.0f);
    keySteer_ = moveTowards(keySteer_, keyTarget, rate * dt);
    float padSteer = axis(kHorizontal);
    float padPedal = axis(kVertical);
    float steer = std::fabs(padSteer) > std::fabs(keySteer_) ? padSteer : keySteer_;
    float accel = held(kUp, kW) ? 1.0f : std::max(0.0f, padPedal);
    float brake = held(kDown, kS) ? 1.0f : std::max(0.0f, -padPedal);
    v->setSteerInput(steer);
    v->setAccelInput(accel);
    v->setBrakeInput(brake);
    v->setEbrakeInput(held(kSpace, kPadA) ? 1.0f : 0.0f);
    v->setBoostButton(held(kLeftShift, kRightShift, &kPadX));
    // In the air the same controls turn the car: steering yaws, the pedals pitch.
    v->setYawInput(steer);
    v->setPitchInput(accel - brake);
}

}  // namespace eng
