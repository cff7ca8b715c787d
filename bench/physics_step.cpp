// What a driving world costs per physics step, ours beside Bullet's btRaycastVehicle on the same
// world: 31 cars on ring roads among 200 static boxes, every car of both worlds driven round its
// ring by the same small controller, both run for the same number of steps after the same
// warm-up. Reported per car per step:
//  - CarModel: the car model alone (suspension rays, tyres, drivetrain), on the driving state
//    reached after the warm-up: our vehicle roots' step hooks / btRaycastVehicle::updateVehicle;
//  - WholeStep: the controller plus one whole physics step (ours: PhysicsWorld::physicsStep;
//    Bullet: stepSimulation);
// with the share of cars still on their road at the end. Bullet's cars cast their suspension
// rays through a raycaster that skips their own chassis, as ours do.
//
// TrafficFrame/N: a whole engine frame (one fixed step) with N traffic cars driven by their lane
// drivers and the spawner; the cost per car should stay flat as N grows.
//
// Every benchmark runs five times; the goals read the medians (one run moves by half on a busy
// machine) and each goal line says whether it is met.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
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

constexpr int kComparedCars = 31;  // a player and 30 traffic cars
constexpr int kStaticColliders = 200;
constexpr float kRings[] = {70, 110, 150, 190, 230, 270};
constexpr int kRingCount = sizeof(kRings) / sizeof(kRings[0]);
constexpr float kCruise = 12;         // m/s
constexpr int kWarmupSteps = 180;
constexpr int kMeasuredSteps = 1500;  // both worlds, every benchmark
constexpr float kDt = 0.02f;

// Static boxes in a deterministic scatter off the roads.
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
        float a = next() * 2 * kPi, rad = 20 + next() * 280;
        bool onRoad = false;
        for (float ring : kRings) onRoad = onRoad || std::fabs(rad - ring) < 8;
        if (onRoad) continue;
        Vec3 size{1 + next() * 3, 1 + next() * 4, 1 + next() * 3};
        out.push_back({{rad * std::sin(a), size.y * 0.5f, rad * std::cos(a)}, size});
    }
    return out;
}

// The one controller both worlds use: aim at a point 8 m further round the ring in the direction
// the car faces, hold the cruise speed. Angles and sides in the x/z plane, +x to the right of +z
// in both worlds.
struct Drive {
    float steer = 0;     // -1..1, positive towards +x
    float throttle = 0;  // 0..1
    float brake = 0;     // 0..1
};

Drive ringDrive(float px, float pz, float fx, float fz, float speed, float ring) {
    float a = std::atan2(px, pz);
    float tx = std::cos(a), tz = -std::sin(a);  // the tangent towards increasing angle
    float aimA = a + ((tx * fx + tz * fz) >= 0 ? 8.0f : -8.0f) / ring;
    float ax = ring * std::sin(aimA) - px, az = ring * std::cos(aimA) - pz;
    float err = std::atan2(fz * ax - fx * az, fx * ax + fz * az);
    Drive d;
    d.steer = std::fmax(-1.0f, std::fmin(1.0f, err / (25.0f * kDeg2Rad)));
    d.throttle = std::fmax(0.0f, std::fmin(1.0f, (kCruise - speed) * 0.5f));
    d.brake = speed > kCruise + 1 ? std::fmin(1.0f, (speed - kCruise) * 0.4f) : 0.0f;
    return d;
}

bool onRoad(float px, float pz, float upY, float ring) {
    return std::fabs(std::sqrt(px * px + pz * pz) - ring) < 6 && upY > 0.7f;
}

// Start places round the rings for `count` cars, facing along them.
struct Start {
    float ring, angle;
};
std::vector<Start> starts(int count, int rings) {
    std::vector<Start> out;
    for (int i = 0; i < count; ++i) {
        int ringIndex = i % rings;
        int onThis = (count - ringIndex + rings - 1) / rings;
        out.push_back({kRings[ringIndex], static_cast<float>(i / rings) * (2 * kPi / static_cast<float>(onThis))});
    }
    return out;
}

void addStatics(Engine& engine) {
    GameObject* g = engine.createObject("Plane");
    g->transform().setPosition({0, -0.5f, 0});
    g->addComponent<BoxCollider>()->setSize({1000, 1, 1000});
    for (auto& [pos, size] : staticBoxes()) {
        GameObject* o = engine.createObject("Prop");
        o->transform().setPosition(pos);
        o->addComponent<BoxCollider>()->setSize(size);
    }
}

// Our world for the comparison: the reference chassis without player parts, on two rings.
struct OurCars {
    Engine engine;
    PhysicsWorld* world = nullptr;
    std::vector<VehicleController*> cars;
    std::vector<float> rings;

    OurCars() {
        registerVehicleTypes();
        world = &PhysicsWorld::ensure(engine);
        addStatics(engine);
        CarTuning tuning;
        tuning.playerParts = false;
        engine.addTemplate("Car", makeReferenceCar("Car", tuning));
        for (Start s : starts(kComparedCars, 2)) {
            Vec3 pos{s.ring * std::sin(s.angle), 1, s.ring * std::cos(s.angle)};
            GameObject* o = engine.instantiate(*engine.loadTemplate("Car"), pos, Quat::euler(0, s.angle / kDeg2Rad + 90, 0));
            cars.push_back(o->getComponent<VehicleController>());
            rings.push_back(s.ring);
        }
        engine.step(0);  // created and started
        for (int i = 0; i < kWarmupSteps; ++i) step();
    }
    void drive() {
        for (size_t i = 0; i < cars.size(); ++i) {
            VehicleController* v = cars[i];
            const Transform& t = v->transform();
            Vec3 p = t.position(), f = t.forward();
            Drive d = ringDrive(p.x, p.z, f.x, f.z, v->localVelocity().z, rings[i]);
            v->setSteerInput(d.steer);
            v->setAccelInput(d.throttle);
            v->setBrakeInput(d.brake);
        }
    }
    void step() {
        drive();
        world->physicsStep(kDt);
    }
    void carModel() {
        for (VehicleController* v : cars) v->prePhysicsStep(kDt);
        for (VehicleController* v : cars) v->postPhysicsStep(kDt);
    }
    double shareOnRoad() const {
        int n = 0;
        for (size_t i = 0; i < cars.size(); ++i) {
            Vec3 p = cars[i]->transform().position();
            n += onRoad(p.x, p.z, cars[i]->transform().up().y, rings[i]);
        }
        return static_cast<double>(n) / static_cast<double>(cars.size());
    }
};

// Suspension rays that skip the car's own chassis (our vehicle root does the same).
class OwnBodyFilterRaycaster : public btVehicleRaycaster {
public:
    OwnBodyFilterRaycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Callback : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* self;
            Callback(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), self(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to, self_);
        world_->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body || !body->hasContactResponse()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld* world_;
    const btCollisionObject* self_;
};

// The same world on Bullet alone, every car a btRaycastVehicle.
struct BulletCars {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<OwnBodyFilterRaycaster>> raycasters;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    std::vector<float> rings;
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

    BulletCars() {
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
        for (Start s : starts(kComparedCars, 2)) {
            btVector3 pos(s.ring * std::sin(s.angle), 1, s.ring * std::cos(s.angle));
            btRigidBody* chassis = addBody(carShape, 1200, btTransform(btQuaternion(btVector3(0, 1, 0), s.angle + kPi * 0.5f), pos));
            chassis->setActivationState(DISABLE_DEACTIVATION);
            raycasters.push_back(std::make_unique<OwnBodyFilterRaycaster>(&world, chassis));
            vehicles.push_back(std::make_unique<btRaycastVehicle>(tuning, chassis, raycasters.back().get()));
            btRaycastVehicle* v = vehicles.back().get();
            v->setCoordinateSystem(0, 1, 2);
            for (int i = 0; i < 4; ++i) {
                bool front = i < 2;
                btVector3 at(i % 2 ? 0.8f : -0.8f, 0.1f, front ? 1.35f : -1.35f);
                v->addWheel(at, btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.34f, tuning, front);
            }
            world.addAction(v);
            rings.push_back(s.ring);
        }
        for (int i = 0; i < kWarmupSteps; ++i) step();
    }

    void drive() {
        for (size_t i = 0; i < vehicles.size(); ++i) {
            btRaycastVehicle* v = vehicles[i].get();
            const btTransform& t = v->getChassisWorldTransform();
            btVector3 p = t.getOrigin(), f = t.getBasis().getColumn(2);
            Drive d = ringDrive(p.x(), p.z(), f.x(), f.z(), v->getCurrentSpeedKmHour() / 3.6f, rings[i]);
            for (int w = 2; w < 4; ++w) {
                v->applyEngineForce(d.throttle * 3000.0f, w);
                v->setBrake(d.brake * 300.0f, w);
            }
            for (int w = 0; w < 2; ++w) v->setSteeringValue(d.steer * 35.0f * kDeg2Rad, w);
        }
    }
    void step() {
        drive();
        world.stepSimulation(kDt, 0, kDt);
    }
    void carModel() {
        for (auto& v : vehicles) {
            // updateVehicle changes the chassis velocity: keep the state still between calls.
            btRigidBody* b = v->getRigidBody();
            btVector3 lin = b->getLinearVelocity(), ang = b->getAngularVelocity();
            v->updateVehicle(kDt);
            b->setLinearVelocity(lin);
            b->setAngularVelocity(ang);
        }
    }
    double shareOnRoad() const {
        int n = 0;
        for (size_t i = 0; i < vehicles.size(); ++i) {
            const btTransform& t = vehicles[i]->getChassisWorldTransform();
            n += onRoad(t.getOrigin().x(), t.getOrigin().z(), t.getBasis().getColumn(1).y(), rings[i]);
        }
        return static_cast<double>(n) / static_cast<double>(vehicles.size());
    }
};

void perCarStep(benchmark::State& state, double cars) {
    state.counters["car_step_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * cars * 1e-6,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void CarModel_Ours(benchmark::State& state) {
    OurCars w;
    for (auto _ : state) w.carModel();
    perCarStep(state, kComparedCars);
    state.counters["on_road"] = w.shareOnRoad();
}

void CarModel_Bullet(benchmark::State& state) {
    BulletCars w;
    for (auto _ : state) w.carModel();
    perCarStep(state, kComparedCars);
    state.counters["on_road"] = w.shareOnRoad();
}

void WholeStep_Ours(benchmark::State& state) {
    OurCars w;
    for (auto _ : state) w.step();
    perCarStep(state, kComparedCars);
    state.counters["on_road"] = w.shareOnRoad();
}

void WholeStep_Bullet(benchmark::State& state) {
    BulletCars w;
    for (auto _ : state) w.step();
    perCarStep(state, kComparedCars);
    state.counters["on_road"] = w.shareOnRoad();
}

// A world with traffic: the player's car circling the inner ring, `cars` traffic cars spread over
// every ring with their lane drivers, the spawner recycling and refilling.
struct TrafficWorld {
    Engine engine;
    TrafficSpawner* spawner = nullptr;
    explicit TrafficWorld(int cars) {
        registerTrafficTypes();
        PhysicsWorld::ensure(engine);
        addStatics(engine);
        for (float ring : kRings) {
            GameObject* l = engine.createObject("Lane");
            auto* lane = l->addComponent<Lane>();
            lane->loop = true;
            lane->speedLimit = kCruise;
            for (int a = 0; a < 360; a += 10) {
                GameObject* wp = engine.activeScene().createObject("WP", l);
                wp->transform().setPosition({ring * std::sin(a * kDeg2Rad), 0, ring * std::cos(a * kDeg2Rad)});
            }
        }
        engine.addTemplate("Traffic", makeTrafficCarTemplate("Traffic"));
        CarTuning tuning;
        tuning.playerParts = false;
        engine.addTemplate("Player", makeReferenceCar("Player", tuning));
        GameObject* player = engine.instantiate(*engine.loadTemplate("Player"), {0, 1, kRings[0]}, Quat::euler(0, 90, 0));
        auto* v = player->getComponent<VehicleController>();
        v->setAccelInput(0.3f);
        v->setSteerInput(0.2f);
        GameObject* sp = engine.createObject("Spawner");
        spawner = sp->addComponent<TrafficSpawner>();
        spawner->templates = {engine.loadTemplate("Traffic")};
        spawner->maxCars = cars;
        spawner->minSpawnDistance = 0;
        spawner->spawnRadius = 400;
        spawner->despawnRadius = 500;
        spawner->spacing = 10;
        spawner->spawnsPerStep = 16;
        for (int i = 0; i < kWarmupSteps * 2; ++i) engine.step(kDt);
        if (spawner->activeCount() != cars) log::error("bench: ", spawner->activeCount(), " traffic cars of ", cars);
    }
};

void TrafficFrame(benchmark::State& state) {
    int cars = static_cast<int>(state.range(0));
    TrafficWorld w(cars);
    for (auto _ : state) w.engine.step(kDt);  // exactly one fixed step per frame
    state.counters["traffic"] = w.spawner->activeCount();
    if (cars > 0) perCarStep(state, cars);
}

// Keeps each benchmark's median run for the goal lines, by name and argument ("TrafficFrame/300").
class GoalReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> runs;
    void ReportRuns(const std::vector<Run>& report) override {
        ConsoleReporter::ReportRuns(report);
        for (const Run& r : report)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                runs[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] = r;
    }
    double counter(const std::string& name, const std::string& c) const {
        auto it = runs.find(name);
        if (it == runs.end()) return NAN;
        auto ct = it->second.counters.find(c);
        return ct == it->second.counters.end() ? NAN : static_cast<double>(ct->second);
    }
    double microsPerIteration(const std::string& name) const {
        auto it = runs.find(name);
        return it == runs.end() ? NAN : it->second.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(it->second.time_unit);
    }
};

void goal(const char* what, double value, double limit, const char* unit) {
    bool met = value <= limit;
    std::printf("GOAL %-58s %8.3f %s (goal <= %.3f): %s\n", what, value, unit, limit, met ? "met" : "NOT MET");
}

}  // namespace

constexpr int kRepetitions = 5;
BENCHMARK(CarModel_Ours)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(CarModel_Bullet)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(WholeStep_Ours)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(WholeStep_Bullet)->Unit(benchmark::kMicrosecond)->Iterations(kMeasuredSteps)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(TrafficFrame)
    ->Arg(0)
    ->Arg(30)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(kMeasuredSteps)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double ours = reporter.counter("CarModel_Ours", "car_step_us");
    double bullet = reporter.counter("CarModel_Bullet", "car_step_us");
    if (!std::isnan(ours)) goal("car model per car per step, ours", ours, 1.5, "us");
    if (!std::isnan(ours) && !std::isnan(bullet)) goal("car model, ours / Bullet's raycast vehicle", ours / bullet, 0.2, "");
    double whole = reporter.microsPerIteration("WholeStep_Ours");
    if (!std::isnan(whole)) goal("whole step, 31 cars + 200 static", whole, 120, "us");
    double f300 = reporter.microsPerIteration("TrafficFrame/300");
    if (!std::isnan(f300)) goal("whole frame with 300 traffic cars", f300 / 1000.0, 1.2, "ms");
    double c30 = reporter.counter("TrafficFrame/30", "car_step_us");
    double c300 = reporter.counter("TrafficFrame/300", "car_step_us");
    if (!std::isnan(c30) && !std::isnan(c300)) goal("cost per traffic car, 300 cars / 30 cars", c300 / c30, 1.25, "");
    benchmark::Shutdown();
    return 0;
}
