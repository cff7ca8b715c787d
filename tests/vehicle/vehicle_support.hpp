#pragma once
// Driving tests: a flat world (a ground object named "Plane"), the reference car cloned from its
// template, and helpers to drive it for a while.
#include <cmath>
#include <functional>
#include <string>

#include "engine/core/api.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/air_control.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/transmission.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "engine/vehicle/wheel.hpp"

namespace vehicletest {

struct DrivingFixture {
    eng::Engine engine;
    DrivingFixture() {
        eng::registerVehicleTypes();
        engine.addTemplate("Reference Car", eng::makeReferenceCar());
    }
    eng::PhysicsWorld& world() { return eng::PhysicsWorld::ensure(engine); }
    eng::GameObject* ground(const std::string& name = "Plane", float size = 2000) {
        auto* g = engine.createObject(name);
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<eng::BoxCollider>()->setSize({size, 1, size});
        return g;
    }
    eng::VehicleController* car(const eng::Vec3& pos = {0, 1, 0}, float heading = 0,
                                const std::string& templateName = "Reference Car") {
        eng::GameObject* t = engine.loadTemplate(templateName);
        eng::GameObject* c = engine.instantiate(*t, pos, eng::Quat::euler(0, heading, 0));
        return c->getComponent<eng::VehicleController>();
    }
    // Runs frames of 1/60 s for `seconds`, calling `each` before every frame.
    void drive(float seconds, const std::function<void()>& each = {}) {
        int n = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < n; ++i) {
            if (each) each();
            engine.step(1.0 / 60.0);
        }
    }
    // Lets a freshly placed car settle on its wheels.
    void settle() { drive(1.0f); }
};

inline float kmh(float ms) { return ms * 3.6f; }

}  // namespace vehicletest
