#include "engine/vehicle/vehicle_engine.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace eng {

namespace {
// Share of maxTorque across the rev range (x = rpm / maxRpm): 0.6 at a standstill, full from
// about 55 % to 70 %, 0.7 at the limiter.
float torqueCurve(float x) {
    x = clamp01(x);
    if (x < 0.55f) return 0.6f + 0.4f * std::sin(x / 0.55f * kPi * 0.5f);
    if (x < 0.7f) return 1.0f;
    float t = (x - 0.7f) / 0.3f;
    return 1.0f - 0.3f * t * t;
}
}  // namespace

float VehicleEngine::targetPitch() const { return maxRpm > 0 ? clamp01(rpm_ / maxRpm) : 0.0f; }

float VehicleEngine::simulate(float throttle, float ratio, float wheelRpm, bool coupled, float dt) {
    throttle_ = clamp01(throttle);
    float top = std::max(maxRpm, idleRpm + 1.0f);
    if (coupled && ratio != 0) {
        float driven = std::fabs(wheelRpm * ratio);
        // The clutch slips below this, so the car pulls away from rest.
        float launch = idleRpm + throttle_ * (0.3f * top - idleRpm);
        rpm_ = std::min(top, std::max(driven, std::max(idleRpm, launch)));
        if (driven >= top) {
            torque_ = 0;  // limiter
            return torque_;
        }
        // Engine braking only while the wheels turn the engine faster than idle: at a standstill
        // the slipping clutch passes none, so a car left in gear does not creep backwards.
        float braking = driven > idleRpm ? engineBraking * (rpm_ / top) : 0.0f;
        torque_ = throttle_ * maxTorque * torqueCurve(rpm_ / top) - (1.0f - throttle_) * braking;
        return torque_;
    }
    float target = idleRpm + throttle_ * (top - idleRpm);
    rpm_ = moveTowards(rpm_, target, revRate * dt);
    torque_ = 0;
    return torque_;
}

bool VehicleEngine::updateBoost(bool pressed, float dt) {
    boost = clamp(boost, 0.0f, std::max(0.0f, maxBoost));
    boosting_ = pressed && boost > 0 && maxBoost > 0;
    if (boosting_)
        boost = std::max(0.0f, boost - boostBurnRate * dt);
    else if (boostRegenRate > 0)
        boost = std::min(maxBoost, boost + boostRegenRate * dt);
    return boosting_;
}

}  // namespace eng
