#pragma once
// What one vehicle's physics step knows, handed from the vehicle root to its wheels and assists.
#include "engine/core/math.hpp"
#include "engine/physics/physics_types.hpp"

namespace eng {

class PhysicsWorld;
class Rigidbody;
class VehicleController;

struct VehicleStep {
    float dt = 0.02f;
    PhysicsWorld* world = nullptr;
    Rigidbody* body = nullptr;
    VehicleController* vehicle = nullptr;
    LayerMask groundLayers = kAllLayers;
    Vec3 gravity;
    Vec3 up, forward, right;  // the car's axes in world space
    Vec3 velocity;            // of the centre of mass
    Vec3 localVelocity;       // in the car's axes: x sideways, z forward
    float speed = 0;
    float steer = 0;          // input, -1..1
    float throttle = 0;       // drive demand after the reverse logic, 0..1
    float brake = 0;          // 0..1
    float handbrake = 0;      // 0..1
    bool reverseMode = false; // driving backwards on the brake pedal
    float totalLoad = 0;      // sum of the grounded wheels' suspension forces
    int grounded = 0;         // wheels on the ground after the suspension pass
    // The wheels' pushes on the body, summed and applied once after the last wheel: the body's
    // velocities do not change within the pass, so this is the same as pushing at each contact.
    Vec3 centreOfMass;        // of the body, world space
    Vec3 force, torque;
    void push(const Vec3& f, const Vec3& at) {
        force += f;
        torque += cross(at - centreOfMass, f);
    }
};

}  // namespace eng
