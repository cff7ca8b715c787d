/*
 * Gives the drivetrain its signed ratio, from a table of gears or from a continuously moving
 * value. simulate() runs once per step and decides on changes from the speed, throttle and reverse
 * request in DrivetrainState; ratio() only reads the result. In the gearbox, changes go through
 * shiftTo, which may leave the new gear in pending_ until shiftTimer_ runs out, while setGear
 * skips that wait.
 */
#include "engine/vehicle/transmission.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace eng {

// ------------------------------------------------------------------ gearbox

void GearboxTransmission::setGear(int g) {
    int last = static_cast<int>(gears.size()) - 1;
    gear_ = pending_ = clamp(g, 0, std::max(0, last));
    shiftTimer_ = 0;
}

float GearboxTransmission::ratio() const {
    if (gear_ < 0 || gear_ >= static_cast<int>(gears.size())) return 0;
    return gears[static_cast<size_t>(gear_)] * finalDrive;
}

void GearboxTransmission::shiftTo(int g) {
    int last = static_cast<int>(gears.size()) - 1;
    g = clamp(g, 0, std::max(0, last));
    // Asking for the current gear still counts during a change: going from 3 to 4, a shift down
    // asks for 3 again and restarts the timer.
    if (g == gear_ && shiftTimer_ <= 0) return;
    pending_ = g;
    if (shiftTime <= 0 || gear_ == 1 || g == 1) {
        gear_ = g;  // into or out of neutral needs no clutch time
        shiftTimer_ = 0;
        return;
    }
    shiftTimer_ = shiftTime;
}

// Counts from the pending gear during a change, so two quick calls move two gears.
void GearboxTransmission::shiftUp() { shiftTo((shiftTimer_ > 0 ? pending_ : gear_) + 1); }
void GearboxTransmission::shiftDown() { shiftTo((shiftTimer_ > 0 ? pending_ : gear_) - 1); }

void GearboxTransmission::simulate(const DrivetrainState& s, float dt) {
    sinceShift_ += dt;
    if (shiftTimer_ > 0) {
        shiftTimer_ -= dt;
        if (shiftTimer_ <= 0) {
            shiftTimer_ = 0;
            gear_ = pending_;
        }
        return;
    }
    if (gears.size() < 3) return;
    int last = static_cast<int>(gears.size()) - 1;
    if (s.reverseRequested) {
        // Reverse waits until the car rolls forward slower than 1.5 m/s. Until then the request
        // leaves the gear as it is.
        if (gear_ != 0 && s.forwardSpeed < 1.5f) {
            shiftTo(0);
            autoReverse_ = true;
        }
        return;
    }
    if (gear_ == 0) {
        if ((autoReverse_ || automatic) && s.forwardSpeed > -1.5f) {
            shiftTo(s.throttle > 0.05f || automatic ? 2 : 1);
            autoReverse_ = false;
        }
        return;
    }
    if (!automatic) return;
    if (gear_ == 1) {
        if (s.throttle > 0.05f) shiftTo(2);
        return;
    }
    // sinceShift_ also runs during the change itself, so shiftTime is part of shiftPause.
    if (s.airborne || sinceShift_ < shiftPause) return;
    // Decide on the RPM the road speed gives, not on wheelspin.
    auto roadRpm = [&](int g) {
        return std::fabs(s.wheelRpm * gears[static_cast<size_t>(g)] * finalDrive) / std::max(1.0f, s.maxRpm);
    };
    float rpm = roadRpm(gear_);
    // The last condition keeps a downshift from causing an upshift straight away. With the
    // defaults, 0.40 in gear 4 (1.55) becomes about 0.57 in gear 3 (2.2), below the 0.79 limit, so
    // it shifts down.
    if (rpm > shiftUpRpm && gear_ < last) {
        shiftTo(gear_ + 1);
        sinceShift_ = 0;
    } else if (gear_ > 2 && rpm < shiftDownRpm && roadRpm(gear_ - 1) < shiftUpRpm * 0.9f) {
        shiftTo(gear_ - 1);
        sinceShift_ = 0;
    }
}

// ------------------------------------------------------------------ CVT

void ContinuousTransmission::setCurrentRatio(float r) { ratio_ = clamp(r, std::min(minRatio, maxRatio), std::max(minRatio, maxRatio)); }

float ContinuousTransmission::ratio() const { return (reverse_ ? -ratio_ : ratio_) * finalDrive; }

// While automatic is on, simulate() pulls the ratio back to its own choice after a manual step.
void ContinuousTransmission::shiftUp() { setCurrentRatio(ratio_ - manualStep); }
void ContinuousTransmission::shiftDown() { setCurrentRatio(ratio_ + manualStep); }

void ContinuousTransmission::simulate(const DrivetrainState& s, float dt) {
    // Reverse follows the vehicle root's request, changed only near a standstill.
    if (s.reverseRequested != reverse_ && std::fabs(s.forwardSpeed) < 1.5f) reverse_ = s.reverseRequested;
    if (!automatic) return;
    // The ratio that puts the engine at a target RPM rising with the throttle.
    float target = (lowTargetRpm + (highTargetRpm - lowTargetRpm) * clamp01(s.throttle)) * s.maxRpm;
    float wheel = std::fabs(s.wheelRpm) * std::max(1e-3f, finalDrive);
    // With maxRpm 6000, full throttle aims at 4920; wheels at 500 RPM and a final drive of 3.6
    // give 1800, so the ratio wanted is 2.73. Near standstill the division would blow up, so the
    // shortest ratio is used.
    float want = wheel > 1.0f ? target / wheel : maxRatio;
    want = clamp(want, std::min(minRatio, maxRatio), std::max(minRatio, maxRatio));
    ratio_ = moveTowards(ratio_, want, ratioRate * dt);
}

}  // namespace eng
