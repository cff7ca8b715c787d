// One physics step of a driving world: the reference car, 30 traffic cars on two ring roads and
// 200 static colliders. Measured three ways, side by side:
//  - OurPhysicsStep: PhysicsWorld::physicsStep alone (sync, our raycast vehicles, Bullet's
//    solver, pose write-back, contact events);
//  - OurFrame: a whole engine frame holding exactly one fixed step (adds the traffic drivers'
//    and spawner's fixed updates);
//  - BulletRaycastVehicle: the same bodies and colliders in a bare Bullet world, the 31 cars as
//    btRaycastVehicle, one stepSimulation.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/traffic/lane.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

using namespace eng;

namespace {

constexpr int kTrafficCars = 30;
constexpr int kStaticColliders = 200;
constexpr float kRings[] = {70.0f, 110.0f};

// Static boxes in a deterministic scatter outside the roads.
std::vector<std::pair<Vec3, Vec3>> staticBoxes() {
    std::vector<std::pair<Vec3, Vec3>> out;
    std::uint32_t r = 2463534242u;
    auto next = [&] {
        r ^= r << 13;
        r ^= r >> 17;
        r ^= r << 5;
        return static_cast<float>(r >> 8) / static_cast<float>(1u << 24);
    };
    while (static_cast<int>(out.size()) < kStaticColliders) {
        float a = next() * 2 * kPi, rad = 20 + next() * 160;
        bool onRoad = false;
        for (float ring : kRings) onRoad = onRoad || std::fabs(rad - ring) < 8;
        if (onRoad) continue;
        Vec3 size{1 + next() * 3, 1 + next() * 4, 1 + next() * 3};
        out.push_back({{rad * std::sin(a), size.y * 0.5f, rad * std::cos(a)}, size});
    }
    return out;
}

struct OurWorld {
    Engine engine;
    PhysicsWorld* world = nullptr;
    OurWorld() {
        registerTrafficTypes();
        world = &PhysicsWorld::ensure(engine);
        GameObject* g = engine.createObject("Plane");
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({1000, 1, 1000});
        for (auto& [pos, size] : staticBoxes()) {
            GameObject* o = engine.createObject("Prop");
            o->transform().setPosition(pos);
            o->addComponent<BoxCollider>()->setSize(size);
        }
        for (float ring : kRings) {
            GameObject* l = engine.createObject("Lane");
            auto* lane = l->addComponent<Lane>();
            lane->loop = true;
            for (int a = 0; a < 360; a += 10) {
                GameObject* wp = engine.activeScene().createObject("WP", l);
                wp->transform().setPosition({ring * std::sin(a * kDeg2Rad), 0, ring * std::cos(a * kDeg2Rad)});
            }
        }
        engine.addTemplate("Traffic", makeTrafficCarTemplate("Traffic"));
        engine.addTemplate("Player", makeReferenceCar("Player"));
        GameObject* player = engine.instantiate(*engine.loadTemplate("Player"), {0, 1, 0}, Quat{});
        auto* v = player->getComponent<VehicleController>();
        v->setAccelInput(0.5f);
        v->setSteerInput(0.4f);
        GameObject* sp = engine.createObject("Spawner");
        auto* spawner = sp->addComponent<TrafficSpawner>();
        spawner->templates = {engine.loadTemplate("Traffic")};
        spawner->maxCars = kTrafficCars;
        spawner->minSpawnDistance = 0;
        spawner->spawnRadius = 400;
        spawner->despawnRadius = 500;
        spawner->spacing = 10;
        spawner->spawnsPerStep = 8;
        // Fill the roads and let everything settle.
        for (int i = 0; i < 180; ++i) engine.step(1.0 / 60.0);
        if (spawner->activeCount() != kTrafficCars) log::error("bench: only ", spawner->activeCount(), " traffic cars");
    }
};

// The same world on Bullet alone, with btRaycastVehicle for every car.
struct BulletWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    btRaycastVehicle::btVehicleTuning tuning;

    btRigidBody* addBody(btCollisionShape* s, float mass, const btTransform& t) {
        btVector3 inertia(0, 0, 0);
        if (mass > 0) s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        bodies.push_back(std::make_unique<btRigidBody>(info));
        btRigidBody* b = bodies.back().get();
        b->setWorldTransform(t);
        world.addRigidBody(b);
        return b;
    }

    BulletWorld() {
        world.setGravity(btVector3(0, -9.81f, 0));
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(500, 0.5f, 500)));
        addBody(shapes.back().get(), 0, btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        for (auto& [pos, size] : staticBoxes()) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x, size.y, size.z) * 0.5f));
            addBody(shapes.back().get(), 0, btTransform(btQuaternion::getIdentity(), btVector3(pos.x, pos.y, pos.z)));
        }
        // The car: a box shell lowered by 0.3 m in a compound (centre of mass), four wheels.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.9f, 0.45f, 2.1f)));
        btCollisionShape* shell = shapes.back().get();
        auto compound = std::make_unique<btCompoundShape>();
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)), shell);
        btCollisionShape* carShape = compound.get();
        shapes.push_back(std::move(compound));
        tuning.m_suspensionStiffness = 30;
        tuning.m_suspensionDamping = 4.4f;
        tuning.m_suspensionCompression = 2.3f;
        tuning.m_frictionSlip = 1.25f;
        tuning.m_maxSuspensionTravelCm = 30;
        auto addCar = [&](const btVector3& pos, float heading) {
            btRigidBody* chassis =
                addBody(carShape, 1200, btTransform(btQuaternion(btVector3(0, 1, 0), heading), pos));
            chassis->setActivationState(DISABLE_DEACTIVATION);
            vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis, &raycaster));
            btRaycastVehicle* v = vehicles.back().get();
            v->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < 4; ++i) {
                bool front = i < 2;
                btVector3 at(i % 2 ? 0.8f : -0.8f, 0.1f, front ? 1.35f : -1.35f);
                v->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.34f, tuning, front);
            }
            world.addAction(v);
        };
        addCar(btVector3(0, 1, 0), 0);
        for (int i = 0; i < kTrafficCars; ++i) {
            float ring = kRings[i % 2];
            float a = (i / 2) * (2 * kPi / (kTrafficCars / 2));
            addCar(btVector3(ring * std::sin(a), 1, ring * std::cos(a)), a + kPi * 0.5f);
        }
        for (int i = 0; i < 180; ++i) step();
    }

    void step() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            btRaycastVehicle* v = vehicles[i].get();
            // Hold about 12 m/s and turn with the ring (the player car just circles).
            float speed = v->getCurrentSpeedKmHour() / 3.6f;
            float force = speed < 12 ? 3000.0f : 0.0f;
            float steer = i == 0 ? 0.15f : 0.06f;
            for (int w = 2; w < 4; ++w) v->applyEngineForce(force, w);
            for (int w = 0; w < 2; ++w) v->setSteeringValue(steer, w);
        }
        world.stepSimulation(0.02f, 0, 0.02f);
    }
};

// Share of all wheels touching the ground at the end: both worlds really drive on their wheels.
double ourWheelsDown(Engine& e) {
    int down = 0, all = 0;
    for (VehicleController* v : e.findObjectsOfType<VehicleController>()) {
        down += v->groundedWheels();
        all += static_cast<int>(v->wheels.size());
    }
    return all ? static_cast<double>(down) / all : 0.0;
}

void OurPhysicsStep(benchmark::State& state) {
    OurWorld w;
    for (auto _ : state) w.world->physicsStep(0.02f);
    state.counters["cars"] = static_cast<double>(w.engine.findObjectsOfType<VehicleController>().size());
    state.counters["wheelsDown"] = ourWheelsDown(w.engine);
}

void OurFrame(benchmark::State& state) {
    OurWorld w;
    for (auto _ : state) w.engine.step(0.02);  // exactly one fixed step per frame
    state.counters["wheelsDown"] = ourWheelsDown(w.engine);
}

void BulletRaycastVehicle(benchmark::State& state) {
    BulletWorld w;
    for (auto _ : state) w.step();
    state.counters["cars"] = static_cast<double>(w.vehicles.size());
    int down = 0, all = 0;
    for (auto& v : w.vehicles)
        for (int i = 0; i < v->getNumWheels(); ++i, ++all) down += v->getWheelInfo(i).m_raycastInfo.m_isInContact;
    state.counters["wheelsDown"] = all ? static_cast<double>(down) / all : 0.0;
}

}  // namespace

BENCHMARK(OurPhysicsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(OurFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletRaycastVehicle)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
