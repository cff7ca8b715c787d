#pragma once
// The vehicle root: the component on a car's root object, next to its Rigidbody. It takes the
// driver's inputs, runs the drivetrain, the wheels and the assists inside each physics step, and
// reports what the game reads: speed, local velocity, wheels on the ground and the crash,
// reversing and collided flags.
//
// Flags (set here, cleared by whoever consumes them as well):
//  - crashing: set by a collision whose approach speed along the contact normal is at least
//    crashImpactSpeed (7 m/s by default, about 25 km/h head-on);
//  - collided: set by every collision with an object whose name is not groundName, cleared by a
//    collision with an object of that name (the ground the car drives on; empty: none clears it);
//  - reversing: recomputed each step, true while the car rolls backwards faster than 1 m/s with
//    a wheel on the ground.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {

class Wheel;
class Rigidbody;
class VehicleEngine;
class VehicleTransmission;
class DriftAssist;
class AirControl;

class VehicleController : public Component, public PhysicsStepListener {
public:
    // Wheels in the order the game addresses them; filled from the children when left empty.
    std::vector<Ref<Wheel>> wheels;
    float maxSteerAngle = 35;        // degrees, at a standstill
    float highSpeedSteerAngle = 9;   // degrees, from steerFalloffSpeed up
    float steerFalloffSpeed = 30;    // m/s
    float steerRate = 4;             // lock-to-centre sweeps per second
    bool brakeIsReverse = true;      // holding the brake at a standstill drives backwards
    float crashImpactSpeed = 7;      // m/s along the contact normal
    std::string groundName;          // the ground object's name, set by the car template
    float airDrag = 0.4f;            // N per (m/s)^2
    float aeroDownforce = 0.15f;     // N per (m/s)^2 of forward speed
    bool skidSteering = false;       // steering turns the wheels of each side against each other
    float skidSteerTorque = 1500;    // Nm per wheel at full steer
    // 0..1: how far each driven wheel's torque is held to what its tyre can pass to the road
    // (1: no wheelspin from the engine; 0: off).
    float tractionControl = 0;
    int groundLayers = -1;           // layer mask of what the wheels stand on

    // Driver inputs; each setter clamps (steer, yaw, pitch to -1..1; pedals to 0..1).
    float steerInput() const { return steer_; }
    void setSteerInput(float v);
    float accelInput() const { return accel_; }
    void setAccelInput(float v);
    float brakeInput() const { return brake_; }
    void setBrakeInput(float v);
    float ebrakeInput() const { return ebrake_; }
    void setEbrakeInput(float v);
    bool boostButton() const { return boostButton_; }
    void setBoostButton(bool on) { boostButton_ = on; }
    float yawInput() const { return yaw_; }
    void setYawInput(float v);
    float pitchInput() const { return pitch_; }
    void setPitchInput(float v);

    // Flags, see above.
    bool crashing = false;
    bool reversing = false;
    bool collided = false;

    int groundedWheels() const { return grounded_; }
    Vec3 velocity() const;
    // Velocity in the car's own axes: x sideways (right positive), y up, z forwards.
    Vec3 localVelocity() const;
    float speed() const;  // m/s
    float steerAngle() const { return steerAngle_; }
    bool reverseMode() const { return reverseMode_; }
    float throttle() const { return throttle_; }
    Rigidbody* body() const;
    VehicleEngine* engine() const;
    VehicleTransmission* transmission() const;

    // The package's world-up direction (suspension, uprighting and spawn orientation use it).
    static Vec3 worldUp() { return worldUpDirection; }
    static inline Vec3 worldUpDirection{0, 1, 0};

    // Every enabled controller of every engine (the traffic looks for its focus cars here), and
    // the world a controller drives in.
    static const std::vector<Ref<VehicleController>>& enabledControllers();
    static std::uint64_t enableCount();  // bumped by every controller switched on
    PhysicsWorld* physicsWorld() const { return world_.get(); }

    // Finds the wheels, engine, transmission and assists again (after adding parts by code).
    void refreshParts();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onCollisionEnter(Collision& c) override;
    void prePhysicsStep(float dt) override;
    void postPhysicsStep(float dt) override;

private:
    float steer_ = 0, accel_ = 0, brake_ = 0, ebrake_ = 0, yaw_ = 0, pitch_ = 0;
    bool boostButton_ = false;
    int grounded_ = 0;
    float steerAngle_ = 0;
    float throttle_ = 0;
    bool reverseMode_ = false;
    Ref<Rigidbody> body_;
    Ref<VehicleEngine> engine_;
    Ref<VehicleTransmission> transmission_;
    Ref<DriftAssist> drift_;
    Ref<AirControl> air_;
    Ref<PhysicsWorld> world_;
};

}  // namespace eng
