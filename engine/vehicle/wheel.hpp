#pragma once
// One wheel: a raycast suspension and a tyre. It sits on an object at the top of its suspension
// (the mount); the ray goes down along the car's up axis by suspensionDistance + radius.
//
// Tyre model: each step the tyre tries to cancel the contact's sideways slip and to make the
// tread roll with the ground, within its grip (friction x load). Peak grip is
// friction x frictionUnit (forward and sideways separately), lowered by slip:
//  - sliding: grip falls to slideFriction of the peak as the slip reaches slideSlipSpeed;
//  - slip dependence: with mode `dependent`, sideways grip divides by
//    (1 + sidewaysSlipDependence * |forward slip| / 10 m/s) and forward grip by
//    (1 + forwardSlipDependence * |sideways slip| / 10 m/s); `forward` applies only the second,
//    `sideways` only the first, `independent` neither. A spinning or locked wheel so loses side
//    grip (handbrake turns, power slides).
// Feedback RPM bias: the RPM the wheel reports to the engine blends its own spin (0) with the
// rolling speed of the ground under it (1); near 1 wheelspin no longer revs the engine up, so
// torque keeps flowing into a slide.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/vehicle/vehicle_step.hpp"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

enum class SlipDependence { Dependent = 0, Forward = 1, Sideways = 2, Independent = 3 };

class Wheel : public Component {
public:
    // geometry and suspension
    float radius = 0.34f;
    float width = 0.25f;
    float mass = 20.0f;                // spin inertia only (0.5 m r^2)
    float suspensionDistance = 0.3f;   // travel, metres
    float spring = 35000.0f;           // N/m
    float damper = 3000.0f;            // N s/m
    // what the vehicle root does with it
    float steerFactor = 0;       // share of the steering angle (1 front, 0 fixed, -1 steers against)
    float driveFactor = 0;       // share of the drive torque
    float brakeTorque = 2500;    // Nm at full brake
    float handbrakeTorque = 0;   // Nm at full handbrake
    // tyre
    float forwardFriction = 5;
    float sidewaysFriction = 5;
    float frictionUnit = 0.25f;  // friction coefficient per unit of forward/sideways friction
    float slideFriction = 0.8f;
    float slideSlipSpeed = 6.0f;  // m/s
    float feedbackRpmBias = 0;
    SlipDependence slipDependence = SlipDependence::Dependent;
    float forwardSlipDependence = 2;
    float sidewaysSlipDependence = 2;
    float rollingResistance = 15;  // Nm
    // optional: an object placed at the hub and turned with the wheel each frame
    Ref<GameObject> visual;

    // state, after the last physics step
    bool grounded() const { return grounded_; }
    float compression() const;  // 0 fully extended .. 1 fully compressed
    float load() const { return load_; }
    float angularVelocity() const { return omega_; }  // rad/s, positive rolling forwards
    float rpm() const;
    float feedbackRpm() const { return feedbackRpm_; }
    float forwardSlip() const { return forwardSlip_; }    // tread speed minus ground speed, m/s
    float sidewaysSlip() const { return sidewaysSlip_; }  // sideways speed of the contact, m/s
    float steerAngle() const { return steerAngle_; }      // degrees
    Vec3 contactPoint() const { return point_; }
    Vec3 contactNormal() const { return normal_; }
    Collider* contactCollider() const { return contact_.get(); }
    Vec3 hubPosition() const;

    // Called by the vehicle root inside the physics step.
    void setSteerAngle(float deg) { steerAngle_ = deg; }
    void simulateSuspension(VehicleStep& s);
    // The same in two halves, so the root can cast every wheel's ray in one group: the ray to
    // cast, then the suspension on its answer (nullptr: nothing under the wheel).
    RaycastQuery suspensionQuery(const VehicleStep& s) const;
    void simulateSuspension(VehicleStep& s, const RaycastHit* hit);
    // The pushes on the car go to s.push (the root applies them); a moving ground body is pushed
    // back at once.
    void simulateTyre(VehicleStep& s, float driveTorque, float brakeTorqueNow);
    void resetState();
    // Rolls the wheel along the ground at this speed without the tyre model (a car moved along
    // its path by other means): the suspension stays as it was, the wheel spins to match.
    void roll(float groundSpeed, float dt);
    void lateUpdate() override;

private:
    bool grounded_ = false;
    float extension_ = 0;
    float load_ = 0;
    float omega_ = 0;
    float spin_ = 0;  // visual spin angle, degrees
    float feedbackRpm_ = 0;
    float forwardSlip_ = 0;
    float sidewaysSlip_ = 0;
    float steerAngle_ = 0;
    Vec3 point_, normal_{0, 1, 0};
    Vec3 contactVelocity_;  // of the car relative to the ground at the contact, this step
    // The steering angle's cosine and sine, kept while the angle holds.
    float trigAngle_ = 0, cosSteer_ = 1, sinSteer_ = 0;
    Ref<Collider> contact_;
    Ref<Rigidbody> groundBody_;
    Vec3 mountLocal_;
    bool mountKnown_ = false;
};

}  // namespace eng
