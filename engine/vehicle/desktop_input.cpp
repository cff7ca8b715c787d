#include "engine/vehicle/desktop_input.hpp"

#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

namespace {
std::function<bool(const std::string&)> g_defaultKeys;
std::function<float(const std::string&)> g_defaultAxes;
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
    auto* v = gameObject().getComponent<VehicleController>();
    if (!v) return;
    auto held = [&](const char* a, const char* b = nullptr, const char* c = nullptr) {
        if (!keyHeld) return false;
        return keyHeld(a) || (b && keyHeld(b)) || (c && keyHeld(c));
    };
    auto axis = [&](const char* name) {
        if (!axisValue) return 0.0f;
        float x = axisValue(name);
        return std::isfinite(x) ? clamp(x, -1.0f, 1.0f) : 0.0f;
    };
    float dt = Time::deltaTime();
    float keyTarget = (held("right", "d") ? 1.0f : 0.0f) - (held("left", "a") ? 1.0f : 0.0f);
    // Keys steer in a ramp (a tap is not full lock); letting go returns at twice the rate.
    float rate = steerSpeed * (keyTarget == 0 || keyTarget * keySteer_ < 0 ? 2.0f : 1.0f);
    keySteer_ = moveTowards(keySteer_, keyTarget, rate * dt);
    float padSteer = axis("Horizontal");
    float padPedal = axis("Vertical");
    float steer = std::fabs(padSteer) > std::fabs(keySteer_) ? padSteer : keySteer_;
    float accel = held("up", "w") ? 1.0f : std::max(0.0f, padPedal);
    float brake = held("down", "s") ? 1.0f : std::max(0.0f, -padPedal);
    v->setSteerInput(steer);
    v->setAccelInput(accel);
    v->setBrakeInput(brake);
    v->setEbrakeInput(held("space", "pad a") ? 1.0f : 0.0f);
    v->setBoostButton(held("left shift", "right shift", "pad x"));
    // In the air the same controls turn the car: steering yaws, the pedals pitch.
    v->setYawInput(steer);
    v->setPitchInput(accel - brake);
}

}  // namespace eng
