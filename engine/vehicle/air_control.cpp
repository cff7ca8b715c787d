/*
 * Sums player input, self-righting and spin damping into one angular acceleration in the car's own
 * axes, then applies it as a velocity change for the step. It does nothing while a wheel is
 * grounded.
 */
#include "engine/vehicle/air_control.hpp"

#include <cmath>

#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace eng {

void AirControl::apply(const VehicleStep& s, float yawInput, float pitchInput) {
    if (s.grounded > 0) return;
    Rigidbody* rb = s.body;
    Quat rot = rb->rotation();
    Quat inv = rot.inverse();
    Vec3 w = inv * rb->angularVelocity();
    bool pitching = std::fabs(pitchInput) > 0.05f;
    bool yawing = std::fabs(yawInput) > 0.05f;
    Vec3 alpha{pitchInput * flipPower.x, yawInput * flipPower.y, yawInput * flipPower.z};

    // Self-righting: a rotation error towards world up (pitch and roll) and towards the travel
    // (yaw), each pulled with its gain and damped critically.
    Vec3 up = VehicleController::worldUp();
    Vec3 axis = cross(s.up, up);
    float sinA = axis.length();
    float ang = std::atan2(sinA, dot(s.up, up));
    Vec3 errWorld = sinA > 1e-5f ? axis / sinA * ang : Vec3{};
    // The cross product vanishes here and gives no axis, so a half turn about forward is used.
    if (sinA <= 1e-5f && dot(s.up, up) < 0) errWorld = s.forward * kPi;  // upside down: roll over
    Vec3 err = inv * errWorld;
    Vec3 vh = projectOnPlane(s.velocity, up);
    Vec3 fh = projectOnPlane(s.forward, up);
    // At 3 m/s or less, or with the nose nearly vertical, there is no dependable heading to turn
    // towards.
    if (vh.length() > 3.0f && fh.sqrLength() > 1e-4f) err.y = signedAngle(fh, vh, up) * kDeg2Rad;
    else err.y = 0;
    // Gain 9, error 0.5 and rate 0.2 give 4.5 - 1.2 = 3.3.
    auto correct = [&](float gain, float e, float rate) { return gain > 0 ? gain * e - 2.0f * std::sqrt(gain) * rate : 0.0f; };
    if (!pitching) alpha.x += correct(rotationCorrection.x, err.x, w.x);
    if (!yawing) alpha.y += correct(rotationCorrection.y, err.y, w.y);
    if (!yawing) alpha.z += correct(rotationCorrection.z, err.z, w.z);

    if (stopFlip) {
        float k = std::max(0.0f, stopFlipRate);
        // Axes with a correction gain are already damped by correct(), so only the others are
        // slowed here.
        if (!pitching && rotationCorrection.x <= 0) alpha.x -= k * w.x;
        if (!yawing && rotationCorrection.y <= 0) alpha.y -= k * w.y;
        if (!yawing && rotationCorrection.z <= 0) alpha.z -= k * w.z;
    }
    if (alpha.sqrLength() > 0) rb->addRelativeTorque(alpha * s.dt, ForceMode::VelocityChange);
}

}  // namespace eng
