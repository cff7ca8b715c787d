#pragma once
// A traffic driver for a car with a VehicleController: it steers along its lane, holds its speed
// and slows for what is ahead (another traffic car on the lane, or anything its forward sensor
// ray meets, the player's car included). Knocked off its lane (too far from it, or tipped over)
// it gives up and waits to be recycled.
//
// Level of detail: a car its spawner marks as far from the focus of play (setFar) stops running
// the car model once it has settled on its lane: its body turns kinematic and it moves along the
// lane at its driver's speed, keeping its ride height and lane order, so the cars behind still
// queue on it. Marked near again, or hit by anything, it is a full car once more, moving on at the
// same place and velocity. A hit car stays fully simulated until it is placed anew.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace eng {

class Lane;
class Rigidbody;
class TrafficSpawner;
class VehicleController;

class TrafficCar : public Component {
public:
    Ref<Lane> lane;
    float cruiseSpeed = 0;      // m/s; 0: the lane's speed limit
    float lookAhead = 5;        // m ahead of the car it steers at, plus half a second of travel
    float length = 4.5f;        // m, bumper to bumper (for gaps to the car ahead)
    float safeGap = 6;          // m kept to the car ahead
    float sensorLength = 40;    // m of forward sensing
    float comfortBrake = 4;     // m/s^2 it plans to slow with
    float knockOutDistance = 6; // m off the lane that ends its drive
    int sensorEvery = 3;        // physics steps between forward sensor rays (a driver's reaction time)

    float laneDistance() const { return s_; }
    float targetSpeed() const { return target_; }
    float gapAhead() const { return gap_; }  // m to what is ahead, or sensorLength
    bool wrecked() const { return wrecked_; }
    bool finished() const { return finished_; }  // reached the end of an open lane
    // Following its lane without the car model (see above).
    bool reduced() const { return reduced_; }
    bool far() const { return far_; }
    void setFar(bool far) { far_ = far; }
    // Its velocity as the drivers behind read it.
    Vec3 velocity() const;

    // Puts the car on its lane at distance s, facing along it and moving at `speed`.
    void place(Lane& l, float s, float speed);
    TrafficSpawner* spawner() const { return spawner_.get(); }
    void setSpawner(TrafficSpawner* s) { spawner_.reset(s); }
    // The car's vehicle root and body, looked up once (the drivers ask every physics step).
    VehicleController* vehicle() const;
    Rigidbody* body() const;
    void onEnable() override;
    void onDisable() override;
    void onCollisionEnter(Collision& c) override;
    void fixedUpdate() override;

private:
    float cruise() const;
    // The speed the car may go: its own, less what the car ahead (and the sensor, when asked)
    // allows.
    float allowedSpeed(float speed, bool sense);
    bool settled() const;
    void enterReduced();
    void leaveReduced();
    void stepReduced();
    // Heading along the lane at s: the chord over a car length, so corners turn smoothly.
    Vec3 laneHeading(float s) const;
    Ref<TrafficSpawner> spawner_;
    mutable Ref<VehicleController> vehicle_;
    mutable Ref<Rigidbody> body_;
    float s_ = 0;
    float target_ = 0;
    float gap_ = 0;
    // The forward sensor's last reading, carried between rays: distance and speed of what it saw.
    float sensorGap_ = -1;
    float sensorSpeed_ = 0;
    int sensorClock_ = 0;
    bool wrecked_ = false;
    bool finished_ = false;
    bool placed_ = false;
    bool far_ = false;
    bool reduced_ = false;
    bool hit_ = false;
    // While reduced: speed along the lane and where the car sits across it.
    float reducedSpeed_ = 0;
    float rideHeight_ = 0;
    float lateral_ = 0;
    Vec3 heading_{};  // laneHeading(s_), kept with s_ (asked by every car behind each step)
};

}  // namespace eng
