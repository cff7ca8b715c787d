#pragma once
// The reference car, built in code: a template (outside any scene) for tests, tuning and the
// traffic package. Register the vehicle types first (registerVehicleTypes).
//
// Root "<name>": Rigidbody (1200 kg, centre of mass 0.3 m below the body's middle), BoxCollider
// body 1.8 x 0.9 x 4.2 m, VehicleController, VehicleEngine, GearboxTransmission (automatic),
// DriftAssist, AirControl, VehicleDamage, VehicleReset, SteeringModeSwitcher, DesktopInput.
// Children "Wheel FL", "Wheel FR", "Wheel RL", "Wheel RR" in that order in the wheel list: front
// wheels steer, rear wheels drive and hold the handbrake.
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"

namespace eng {

struct CarTuning {
    float mass = 1200;
    float maxTorque = 420;
    float forwardFriction = 5;
    float sidewaysFriction = 5;
    bool allWheelDrive = false;
    bool continuousTransmission = false;
    float maxSteerAngle = 35;
    // Drift assist, air control, damage, reset, steering presets and desktop input.
    bool playerParts = true;
};

std::unique_ptr<GameObject> makeReferenceCar(const std::string& name = "Reference Car", const CarTuning& tuning = {});

// Registers every vehicle package type with its fields (calls registerPhysicsTypes). Safe to call
// more than once.
void registerVehicleTypes();

}  // namespace eng
