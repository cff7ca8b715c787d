/*
 * Assembles a complete car as an object tree: body and collider on the root, then controller,
 * engine and one transmission, then the optional player parts, four wheel children and the sounds.
 * The tuning values are copied into the components here, so later changes to the CarTuning have no
 * effect on the car. The caller owns the returned root, which owns all the rest.
 */
#include "engine/vehicle/reference_car.hpp"

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/steering_mode_switcher.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_audio.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_damage.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/vehicle_reset.hpp"
#include "engine/vehicle/wheel.hpp"

namespace eng {

std::unique_ptr<GameObject> makeReferenceCar(const std::string& name, const CarTuning& tuning) {
    auto root = std::make_unique<GameObject>(name);
    auto* rb = root->addComponent<Rigidbody>();
    rb->setMass(tuning.mass);
    rb->setCenterOfMass({0, -0.3f, 0.05f});
    rb->setAngularDrag(0.1f);
    rb->setContinuousCollision(true);
    auto* shell = root->addComponent<BoxCollider>();
    shell->setSize({1.8f, 0.9f, 4.2f});
    shell->setFriction(0.4f);

    auto* v = root->addComponent<VehicleController>();
    v->maxSteerAngle = tuning.maxSteerAngle;
    v->tractionControl = 1;
    auto* e = root->addComponent<VehicleEngine>();
    e->maxTorque = tuning.maxTorque;
    if (tuning.continuousTransmission)
        root->addComponent<ContinuousTransmission>();
    else
        root->addComponent<GearboxTransmission>();
    // Without these parts nothing added here writes the driving inputs, so another component, such
    // as a ChaseDriver, has to.
    if (tuning.playerParts) {
        root->addComponent<DriftAssist>();
        root->addComponent<AirControl>();
        root->addComponent<VehicleDamage>();
        root->addComponent<VehicleReset>();
        root->addComponent<SteeringModeSwitcher>();
        root->addComponent<DesktopInput>();
    }

    struct Spot { const char* name; float x, z; bool front; };
    // x is left to right and z is back to front, which puts the axles 2.7 m apart and the wheels
    // of an axle 1.6 m apart.
    const Spot spots[] = {{"Wheel FL", -0.8f, 1.35f, true}, {"Wheel FR", 0.8f, 1.35f, true},
                          {"Wheel RL", -0.8f, -1.35f, false}, {"Wheel RR", 0.8f, -1.35f, false}};
    for (const Spot& s : spots) {
        auto child = std::make_unique<GameObject>(s.name);
        child->transform().setLocalPosition({s.x, -0.2f, s.z});
        auto* w = child->addComponent<Wheel>();
        w->steerFactor = s.front ? 1.0f : 0.0f;
        // Rear wheels are driven in both layouts; allWheelDrive adds the front pair.
        w->driveFactor = s.front ? (tuning.allWheelDrive ? 1.0f : 0.0f) : 1.0f;
        w->handbrakeTorque = s.front ? 0.0f : 5000.0f;
        w->brakeTorque = s.front ? 2800.0f : 2000.0f;
        w->forwardFriction = tuning.forwardFriction;
        w->sidewaysFriction = tuning.sidewaysFriction;
        v->wheels.emplace_back(w);
        // Moving the unique_ptr hands over ownership without moving the wheel object, so the
        // reference just stored in the controller's list stays good.
        root->adoptChild(std::move(child));
    }
    addVehicleSounds(*root);
    return root;
}

}  // namespace eng
