#pragma once
// Drift assist: while the car slides on the ground it steers the slide towards the angle the
// player steers into (full steer: maxDriftAngle) and never lets the angle between the car's nose
// and its direction of travel grow past maxDriftAngle. Switched on and off with the component's
// enabled flag.
//  - autoSteerDrift: the front wheels counter-steer along the direction of travel by themselves;
//  - downforce: extra downward acceleration (m/s^2) while drifting, for grip;
//  - driftSpinAssist: extra yaw acceleration (rad/s^2) towards the steering while drifting.
#include "engine/core/component.hpp"
#include "engine/vehicle/vehicle_step.hpp"

namespace eng {

class DriftAssist : public Component {
public:
    float maxDriftAngle = 45;   // degrees
    bool autoSteerDrift = false;
    float downforce = 1;
    float driftSpinAssist = 0;
    float holdStrength = 12;    // 1/s^2: how hard the angle is pulled to the target
    float holdDamping = 4.5f;   // 1/s
    float minSpeed = 4;         // m/s: slower than this it leaves the car alone

    bool drifting() const { return drifting_; }
    float driftAngle() const { return angle_; }  // degrees, positive: nose right of travel

    // Inside the vehicle's physics step.
    float adjustSteer(const VehicleStep& s, float steerAngle, float maxSteer) const;
    void apply(const VehicleStep& s);
    void limitAngle(const VehicleStep& s);

private:
    bool drifting_ = false;
    float angle_ = 0;
    float lastAngle_ = 0;
    bool haveLast_ = false;
};

}  // namespace eng
