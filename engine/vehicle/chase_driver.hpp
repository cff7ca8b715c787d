#pragma once
// An AI driver that chases a target object with its car: it steers at the target, drives up to
// maxSpeed (slower in tight turns), and backs out when it has been stuck for stuckTime.
#include "engine/core/component.hpp"
#include "engine/core/object.hpp"

namespace eng {

class GameObject;
class VehicleController;

class ChaseDriver : public Component {
public:
    Ref<GameObject> target;
    float maxSpeed = 30;      // m/s
    float stopDistance = 0;   // brake when this close (0: ram it)
    float fullSteerAngle = 25;  // degrees of heading error that give full steer
    float stuckTime = 1.5f;   // seconds below 1 m/s while trying to drive
    float reverseTime = 1.2f; // seconds of backing out

    bool backingOut() const { return reverseLeft_ > 0; }
    void fixedUpdate() override;

private:
    float stuckFor_ = 0;
    float reverseLeft_ = 0;
};

}  // namespace eng
