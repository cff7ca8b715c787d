#pragma once
// The engine: torque from throttle and RPM, the RPM that drives the engine sound, and the boost
// reserve. Boost pushes the car forwards (boostAcceleration, m/s^2) while the boost button is
// held and the reserve lasts; it burns boostBurnRate of the reserve per second.
#include "engine/core/component.hpp"

namespace eng {

class VehicleEngine : public Component {
public:
    float maxTorque = 420;      // Nm at the crank
    float idleRpm = 900;
    float maxRpm = 7000;        // the limiter cuts torque here
    float engineBraking = 60;   // Nm at maxRpm with the throttle closed
    float revRate = 9000;       // RPM per second when not coupled to the wheels

    float maxBoost = 1;
    float boost = 1;            // reserve, 0..maxBoost
    float boostAcceleration = 8;
    float boostBurnRate = 0.25f;
    float boostRegenRate = 0;   // reserve per second while not boosting

    float rpm() const { return rpm_; }
    // The pitch the engine sound aims for: RPM as a fraction of maxRpm, 0..1.
    float targetPitch() const;
    float throttle() const { return throttle_; }
    float torque() const { return torque_; }
    bool boosting() const { return boosting_; }

    // Inside the physics step: crank torque for this step. `ratio` is the signed engine-to-wheel
    // ratio (0: neutral or clutch open), `wheelRpm` the driven wheels' feedback RPM.
    float simulate(float throttle, float ratio, float wheelRpm, bool coupled, float dt);
    // Uses boost when asked and available; true while boosting.
    bool updateBoost(bool pressed, float dt);

private:
    float rpm_ = 900;
    float throttle_ = 0;
    float torque_ = 0;
    bool boosting_ = false;
};

}  // namespace eng
