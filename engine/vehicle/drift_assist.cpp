#include "engine/vehicle/drift_assist.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigidbody.hpp"

namespace eng {

namespace {
// Signed angle from the direction of travel to the nose about up, degrees (positive: nose
// right of travel). False when the car barely moves over the ground.
bool slideAngle(const VehicleStep& s, float minSpeed, float& angle) {
    Vec3 vh = projectOnPlane(s.velocity, s.up);
    Vec3 fh = projectOnPlane(s.forward, s.up);
    if (vh.length() < minSpeed || fh.sqrLength() < 1e-6f) return false;
    angle = signedAngle(vh, fh, s.up);
    return true;
}
constexpr float kSlideStart = 6.0f;  // degrees of slide that make it a drift
constexpr float kSlideEnd = 3.0f;    // ... and below which the drift is over
}  // namespace

float DriftAssist::adjustSteer(const VehicleStep& s, float steerAngle, float maxSteer) const {
    if (!autoSteerDrift || !drifting_ || s.reverseMode) return steerAngle;
    float beta = 0;
    if (!slideAngle(s, minSpeed, beta)) return steerAngle;
    // Point the front wheels along the travel, then let the player add half a lock either way.
    float counter = clamp(-beta, -maxSteer, maxSteer);
    return clamp(counter + steerAngle * 0.5f, -maxSteer, maxSteer);
}

void DriftAssist::apply(const VehicleStep& s) {
    float beta = 0;
    if (s.grounded < 2 || s.reverseMode || !slideAngle(s, minSpeed, beta) || std::fabs(beta) > 150.0f) {
        drifting_ = false;
        haveLast_ = false;
        angle_ = 0;
        return;
    }
    angle_ = beta;
    float lastBeta = haveLast_ ? lastAngle_ : beta;
    lastAngle_ = beta;
    haveLast_ = true;
    bool sliding = std::fabs(beta) > kSlideStart || s.handbrake > 0.1f;
    drifting_ = drifting_ ? (std::fabs(beta) > kSlideEnd || s.handbrake > 0.1f) : sliding;
    if (!drifting_) return;

    float maxA = std::max(0.0f, maxDriftAngle);
    float target = clamp(s.steer * maxA, -maxA, maxA);
    float err = (target - beta) * kDeg2Rad;
    float rate = (beta - lastBeta) * kDeg2Rad / std::max(1e-4f, s.dt);
    float yawAccel = holdStrength * err - holdDamping * rate + driftSpinAssist * s.steer;
    float dw = yawAccel * s.dt;
    // At the limit, yaw that would swing the nose further out is taken away quickly; otherwise
    // the slide would sit on the limit until the pull above wins.
    float yawRate = dot(s.body->angularVelocity(), s.up);
    if (std::fabs(beta) > maxA - 2.0f && yawRate * beta > 0 && std::fabs(target) < std::fabs(beta)) dw -= yawRate * 0.25f;
    s.body->addTorque(s.up * dw, ForceMode::VelocityChange);
    if (downforce > 0) s.body->addForce(-s.up * downforce, ForceMode::Acceleration);
}

void DriftAssist::limitAngle(const VehicleStep& s) {
    float beta = 0;
    if (s.reverseMode || !slideAngle(s, minSpeed, beta) || std::fabs(beta) > 150.0f) return;
    float maxA = std::max(0.0f, maxDriftAngle);
    if (std::fabs(beta) <= maxA) return;
    // Turn the travel towards the nose until the slide is at the limit, keeping the speed.
    float over = beta > 0 ? beta - maxA : beta + maxA;
    Vec3 vh = projectOnPlane(s.velocity, s.up);
    Vec3 vertical = s.velocity - vh;
    Vec3 turned = Quat::angleAxis(over, s.up) * vh;
    s.body->setVelocity(turned + vertical);
    angle_ = beta > 0 ? maxA : -maxA;
    lastAngle_ = angle_;
}

}  // namespace eng
