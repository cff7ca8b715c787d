// Traffic: lanes, cars that keep to them and slow for the car ahead, and the spawner that fills
// lanes around a point with template copies and recycles the far ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "engine/core/api.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/traffic/lane.hpp"
#include "engine/traffic/traffic_car.hpp"
#include "engine/traffic/traffic_spawner.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

using namespace eng;

namespace {

struct TrafficWorld {
    Engine engine;
    TrafficWorld() {
        registerTrafficTypes();
        engine.addTemplate("Taxi Traffic", makeTrafficCarTemplate("Taxi Traffic"));
        engine.addTemplate("Saloon Traffic", makeTrafficCarTemplate("Saloon Traffic"));
        GameObject* g = engine.createObject("Plane");
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({3000, 1, 3000});
    }
    void drive(float seconds, const std::function<void()>& each = {}) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i) {
            if (each) each();
            engine.step(1.0 / 60.0);
        }
    }
    Lane* lane(const std::string& name, const std::vector<Vec3>& points, bool loop = false, float limit = 14) {
        GameObject* o = engine.createObject(name);
        auto* l = o->addComponent<Lane>();
        l->loop = loop;
        l->speedLimit = limit;
        int i = 0;
        for (const Vec3& p : points) {
            GameObject* wp = engine.activeScene().createObject("WP" + std::to_string(i++), o);
            wp->transform().setPosition(p);
        }
        return l;
    }
    // A ring road of radius r (waypoints every 15 degrees).
    Lane* ring(const std::string& name, float r, float limit = 14) {
        std::vector<Vec3> pts;
        for (int a = 0; a < 360; a += 15) pts.push_back({r * std::sin(a * kDeg2Rad), 0, r * std::cos(a * kDeg2Rad)});
        return lane(name, pts, true, limit);
    }
    TrafficCar* placeCar(Lane* l, float s, float cruise, TrafficSpawner* sp = nullptr) {
        GameObject* o = engine.instantiate(*engine.loadTemplate("Taxi Traffic"), l->pointAt(s) + Vec3{0, 1, 0}, Quat{});
        auto* t = o->getComponent<TrafficCar>();
        t->cruiseSpeed = cruise;
        t->setSpawner(sp);
        t->place(*l, s, cruise);
        return t;
    }
    float speedOf(TrafficCar* t) { return t->gameObject().getComponent<VehicleController>()->localVelocity().z; }
};

struct Traffic : ::testing::Test, TrafficWorld {};

}  // namespace

TEST_F(Traffic, LanesMeasureAndProjectAlongTheirWaypoints) {
    Lane* l = lane("Straight", {{0, 0, 0}, {0, 0, 30}, {40, 0, 30}});
    EXPECT_FLOAT_EQ(l->length(), 70.0f);
    EXPECT_EQ(l->pointAt(10), (Vec3{0, 0, 10}));
    EXPECT_EQ(l->pointAt(50), (Vec3{20, 0, 30}));
    EXPECT_EQ(l->pointAt(500), (Vec3{40, 0, 30}));  // an open lane ends
    EXPECT_EQ(l->directionAt(45), (Vec3{1, 0, 0}));
    float off = 0;
    EXPECT_FLOAT_EQ(l->project({3, 0, 12}, &off), 12.0f);
    EXPECT_FLOAT_EQ(off, 3.0f);
    // Moving a waypoint moves the lane.
    l->gameObject().child(2)->transform().setPosition({0, 0, 70});
    EXPECT_FLOAT_EQ(l->length(), 70.0f);
    EXPECT_EQ(l->directionAt(45), (Vec3{0, 0, 1}));
    // A looping lane wraps around and measures ahead the short way.
    Lane* r = lane("Square", {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}}, true);
    EXPECT_FLOAT_EQ(r->length(), 40.0f);
    EXPECT_EQ(r->pointAt(45), (Vec3{0, 0, 5}));
    EXPECT_FLOAT_EQ(r->ahead(38, 2), 4.0f);
    EXPECT_FLOAT_EQ(r->ahead(2, 38), -4.0f);
    // A segment carried from the last look gives the same point as a fresh search, whichever way
    // the distance moved since, around the wrap and from a hint that no longer fits.
    int seg = -1;
    for (float s : {0.0f, 3.0f, 9.99f, 10.0f, 27.0f, 39.9f, 41.0f, 12.0f, -1.0f, 35.0f, 5.0f, 20.0f})
        EXPECT_EQ(r->pointAt(s, seg), r->pointAt(s)) << "at " << s;
    for (int stale : {-5, 2, 3, 99}) {
        seg = stale;
        EXPECT_EQ(r->pointAt(15, seg), (Vec3{5, 0, 10})) << "from segment " << stale;
        EXPECT_EQ(seg, 1);
    }
    // Moving the lane's own object carries its waypoints along.
    r->transform().setPosition({100, 0, 0});
    EXPECT_EQ(r->pointAt(45), (Vec3{100, 0, 5}));
    // No waypoints: harmless.
    Lane* empty = lane("Empty", {});
    EXPECT_FLOAT_EQ(empty->length(), 0.0f);
    EXPECT_EQ(empty->pointAt(3), empty->transform().position());
}

TEST_F(Traffic, CarsKeepTheirLaneAndSpeed) {
    Lane* road = ring("Ring", 60);
    TrafficCar* car = placeCar(road, 0, 12);
    float worstOffset = 0, minSpeed = 1e9f, maxSpeed = 0;
    drive(4);  // settle into its pace
    drive(20, [&] {
        float off = 0;
        road->project(car->transform().position(), &off);
        worstOffset = std::max(worstOffset, off);
        minSpeed = std::min(minSpeed, speedOf(car));
        maxSpeed = std::max(maxSpeed, speedOf(car));
    });
    EXPECT_LT(worstOffset, 1.5f);
    EXPECT_GT(minSpeed, 10.5f);
    EXPECT_LT(maxSpeed, 13.5f);
    EXPECT_FALSE(car->wrecked());
    // Without a speed of its own it drives at the lane's limit.
    car->cruiseSpeed = 0;
    road->speedLimit = 8;
    drive(6);
    EXPECT_NEAR(speedOf(car), 8.0f, 1.0f);
}

TEST_F(Traffic, CarsSlowForTheCarAheadAndStopForAnObstacle) {
    GameObject* sp = engine.createObject("Spawner");
    auto* spawner = sp->addComponent<TrafficSpawner>();
    spawner->maxCars = 0;  // only the cars placed here
    Lane* road = lane("Road", {{0, 0, 0}, {0, 0, 1500}});
    TrafficCar* leader = placeCar(road, 60, 8, spawner);
    TrafficCar* follower = placeCar(road, 20, 16, spawner);
    bool touched = false;
    drive(25, [&] {
        float gap = road->ahead(follower->laneDistance(), leader->laneDistance()) - 4.5f;
        touched = touched || gap < 1.0f;
    });
    EXPECT_FALSE(touched);
    EXPECT_NEAR(speedOf(follower), 8.0f, 1.0f);
    float gap = road->ahead(follower->laneDistance(), leader->laneDistance()) - 4.5f;
    EXPECT_GT(gap, follower->safeGap * 0.5f);
    EXPECT_LT(gap, 25.0f);
    EXPECT_FALSE(follower->gameObject().getComponent<VehicleController>()->collided);

    // Something that is not traffic (a crate on the road): the sensor sees it and the car stops.
    float s = leader->laneDistance();
    GameObject* crate = engine.createObject("Crate");
    crate->transform().setPosition(road->pointAt(s + 40) + Vec3{0, 1, 0});
    crate->addComponent<BoxCollider>()->setSize({3, 2, 1});
    drive(15);
    EXPECT_LT(std::fabs(speedOf(leader)), 0.5f);
    float left = distance(leader->transform().position(), crate->transform().position());
    EXPECT_GT(left, 3.0f);
    EXPECT_LT(left, 14.0f);
    EXPECT_FALSE(leader->gameObject().getComponent<VehicleController>()->collided);
}

TEST_F(Traffic, ATrafficCarCanBeHitAndPushedOffItsLane) {
    Lane* road = lane("Road", {{0, 0, 0}, {0, 0, 1500}});
    TrafficCar* victim = placeCar(road, 100, 6);
    engine.addTemplate("Player", makeReferenceCar("Player"));
    drive(3);
    // A heavy car from the side at speed, aimed where the victim will be in a second.
    Vec3 at = victim->transform().position();
    GameObject* player = engine.instantiate(*engine.loadTemplate("Player"), at + Vec3{-25, 0, 6}, Quat::euler(0, 90, 0));
    player->getComponent<Rigidbody>()->setVelocity({25, 0, 0});
    player->getComponent<VehicleController>()->setAccelInput(1);
    drive(3);
    float off = 0;
    road->project(victim->transform().position(), &off);
    EXPECT_GT(off, 3.0f);
    EXPECT_TRUE(victim->gameObject().getComponent<VehicleController>()->collided);
    EXPECT_TRUE(player->getComponent<VehicleController>()->collided);
    drive(2);
    road->project(victim->transform().position(), &off);
    EXPECT_GT(off, victim->knockOutDistance);
    EXPECT_TRUE(victim->wrecked());  // gives up rather than driving back through the player
}

TEST_F(Traffic, TheSpawnerFillsLanesAroundItsPointWithNamedCopiesAndRecyclesFarCars) {
    lane("North", {{-5, 0, -600}, {-5, 0, 600}});
    lane("South", {{5, 0, 600}, {5, 0, -600}});
    GameObject* sp = engine.createObject("Spawner");
    auto* spawner = sp->addComponent<TrafficSpawner>();
    spawner->templates = {engine.loadTemplate("Taxi Traffic"), engine.loadTemplate("Saloon Traffic")};
    spawner->maxCars = 8;
    spawner->spawnRadius = 150;
    spawner->minSpawnDistance = 30;
    spawner->despawnRadius = 200;
    drive(3);
    ASSERT_EQ(spawner->activeCount(), 8);
    std::set<std::string> names;
    for (TrafficCar* c : spawner->activeCars()) {
        names.insert(c->gameObject().name());
        // Spawned within the radius, then driven on for up to three seconds at 14 m/s.
        float d = distance(c->transform().position(), spawner->followPoint());
        EXPECT_LT(d, spawner->spawnRadius + 3 * 14 + 5);
        EXPECT_FALSE(c->wrecked());
    }
    for (auto& n : names) EXPECT_TRUE(n == "Taxi Traffic(Clone)" || n == "Saloon Traffic(Clone)") << n;
    EXPECT_EQ(names.size(), 2u);  // both templates in use
    int made = spawner->createdCount();
    // The point moves far along the road: far cars go, reused near the new point.
    sp->transform().setPosition({0, 0, 450});
    drive(4);
    EXPECT_EQ(spawner->activeCount(), 8);
    for (TrafficCar* c : spawner->activeCars())
        EXPECT_LT(distance(c->transform().position(), spawner->followPoint()), 200.0f);
    EXPECT_EQ(spawner->createdCount(), made);  // recycled, not copied again
    EXPECT_LE(spawner->createdCount(), 8 + 2);
}

TEST_F(Traffic, ASwitchedOffTemplateInTheSceneGivesRunningCopies) {
    // Level designers keep the template in the scene, switched off so it does not drive itself.
    lane("Road", {{0, 0, -600}, {0, 0, 600}});
    GameObject* tmpl = engine.instantiate(*engine.loadTemplate("Taxi Traffic"), Vec3{0, 0, 2000}, Quat::identity());
    tmpl->setName("Parked Taxi");
    tmpl->setActive(false);
    auto* spawner = engine.createObject("Spawner")->addComponent<TrafficSpawner>();
    spawner->templates = {tmpl};
    spawner->maxCars = 3;
    spawner->minSpawnDistance = 20;
    engine.step(1.0 / 30);  // one physics step: the first copies are made
    ASSERT_GT(spawner->createdCount(), 0);
    EXPECT_EQ(spawner->activeCount(), spawner->createdCount());  // each copy runs from the start
    drive(2);
    ASSERT_EQ(spawner->activeCount(), 3);
    for (TrafficCar* c : spawner->activeCars()) {
        EXPECT_EQ(c->gameObject().name(), "Parked Taxi(Clone)");
        EXPECT_TRUE(c->gameObject().activeInHierarchy());
        EXPECT_GT(c->transform().position().y, -1.0f);  // on the road, not fallen through it
    }
    EXPECT_FALSE(tmpl->activeSelf());
}

TEST_F(Traffic, TheSpawnerFollowsItsParent) {
    lane("Road", {{0, 0, -600}, {0, 0, 600}});
    GameObject* carrier = engine.createObject("Carrier");
    carrier->transform().setPosition({0, 0, -300});
    GameObject* sp = engine.activeScene().createObject("Spawner", carrier);
    sp->transform().setLocalPosition({0, 0, 500});  // its own place does not matter
    auto* spawner = sp->addComponent<TrafficSpawner>();
    spawner->templates = {engine.loadTemplate("Taxi Traffic")};
    spawner->maxCars = 3;
    spawner->minSpawnDistance = 20;
    EXPECT_EQ(spawner->followPoint(), (Vec3{0, 0, -300}));
    drive(2);
    ASSERT_EQ(spawner->activeCount(), 3);
    for (TrafficCar* c : spawner->activeCars()) EXPECT_LT(std::fabs(c->transform().position().z + 300), 160.0f);
}

TEST_F(Traffic, ABusyRoadRunsTheSameTwice) {
    auto run = [] {
        TrafficWorld t;  // a fresh engine and world
        t.ring("Outer", 80, 14);
        t.ring("Inner", 60, 10);
        GameObject* sp = t.engine.createObject("Spawner");
        auto* spawner = sp->addComponent<TrafficSpawner>();
        spawner->templates = {t.engine.loadTemplate("Taxi Traffic"), t.engine.loadTemplate("Saloon Traffic")};
        spawner->maxCars = 12;
        spawner->minSpawnDistance = 0;
        spawner->spacing = 12;
        t.engine.addTemplate("Player", makeReferenceCar("Player"));
        GameObject* p = t.engine.instantiate(*t.engine.loadTemplate("Player"), {0, 1, 0}, Quat{});
        auto* v = p->getComponent<VehicleController>();
        v->setAccelInput(1);
        v->setSteerInput(0.3f);
        t.drive(12);
        std::vector<std::uint32_t> bits;
        t.engine.forEachObject([&](GameObject& o) {
            if (!o.getComponent<Rigidbody>()) return;
            Vec3 pos = o.transform().position();
            Quat q = o.transform().rotation();
            for (float f : {pos.x, pos.y, pos.z, q.x, q.y, q.z, q.w}) {
                std::uint32_t u;
                std::memcpy(&u, &f, sizeof u);
                bits.push_back(u);
            }
        }, true);
        return bits;
    };
    auto a = run();
    auto b = run();
    EXPECT_GT(a.size(), 7u * 10);
    EXPECT_EQ(a, b);
}

// The car ahead comes from the cars kept in order along each lane; it must be what a walk over
// every car finds, on a crowded ring where cars pass the lap's seam and new cars keep arriving.
TEST_F(Traffic, TheCarAheadIsTheNearestOfAllCarsOnTheLane) {
    Lane* road = ring("Ring", 60);
    Lane* other = ring("Other", 90);
    GameObject* sp = engine.createObject("Spawner");
    auto* spawner = sp->addComponent<TrafficSpawner>();
    spawner->templates = {engine.loadTemplate("Taxi Traffic")};
    spawner->maxCars = 40;
    spawner->minSpawnDistance = 0;
    spawner->spawnRadius = 200;
    spawner->despawnRadius = 300;
    spawner->spacing = 7;
    spawner->spawnsPerStep = 3;
    int compared = 0, found = 0;
    drive(6, [&] {
        std::vector<TrafficCar*> cars = spawner->activeCars();
        for (TrafficCar* me : cars) {
            Lane* l = me->lane.get();
            if (!l) continue;
            float lap = l->loop ? l->length() : 0.0f;
            TrafficCar* want = nullptr;
            float wantD = me->sensorLength;
            for (TrafficCar* o : cars) {
                if (o == me || o->lane.get() != l) continue;
                float d = Lane::ahead(me->laneDistance(), o->laneDistance(), lap) - (me->length + o->length) * 0.5f;
                if (d > -me->length * 0.5f && d < wantD) {
                    wantD = d;
                    want = o;
                }
            }
            float gap = 0;
            TrafficCar* got = spawner->carAhead(*me, me->sensorLength, gap);
            ++compared;
            found += got != nullptr;
            if (got != want) {
                // Two cars exactly as far ahead may come in either order; the gap is what counts.
                ASSERT_TRUE(got && want) << "step with " << cars.size() << " cars";
                float gotD = Lane::ahead(me->laneDistance(), got->laneDistance(), lap) - (me->length + got->length) * 0.5f;
                ASSERT_FLOAT_EQ(gotD, wantD);
            }
            EXPECT_FLOAT_EQ(gap, std::max(0.0f, wantD));
        }
    });
    EXPECT_EQ(spawner->activeCount(), 40);
    EXPECT_GT(found, compared / 2);  // a crowded road: most cars have someone ahead
    (void)road;
    (void)other;
}

namespace {

// A long ring (radius 200) with spawned traffic far from a parked focus car at the centre.
struct FarTraffic : TrafficWorld {
    Lane* road = nullptr;
    TrafficSpawner* spawner = nullptr;
    GameObject* player = nullptr;
    FarTraffic() {
        road = ring("Ring", 200, 14);
        GameObject* sp = engine.createObject("Spawner");
        sp->transform().setPosition({0, 0, 200});
        spawner = sp->addComponent<TrafficSpawner>();
        spawner->templates = {engine.loadTemplate("Taxi Traffic")};
        spawner->maxCars = 3;
        spawner->minSpawnDistance = 0;
        spawner->spawnRadius = 60;
        spawner->despawnRadius = 1000;
        spawner->spacing = 25;
        engine.addTemplate("Player", makeReferenceCar("Player"));
        player = engine.instantiate(*engine.loadTemplate("Player"), {0, 1, 0}, Quat{});
    }
    std::vector<TrafficCar*> cars() const { return spawner->activeCars(); }
};

Vec3 flat(const Vec3& p) { return {p.x, 0, p.z}; }

// Frame-to-frame: no jump in place and no jump in velocity.
struct Continuity {
    Vec3 lastPos, lastVel;
    bool first = true;
    float worstStep = 0, worstDv = 0;
    void see(TrafficCar* c) {
        Vec3 p = c->transform().position(), v = c->velocity();
        if (!first) {
            worstStep = std::max(worstStep, distance(p, lastPos));
            worstDv = std::max(worstDv, distance(v, lastVel));
        }
        first = false;
        lastPos = p;
        lastVel = v;
    }
};

}  // namespace

TEST_F(Traffic, FarCarsFollowTheirLaneAtTheirSpeedAndComeBackAsFullCarsWithoutAJump) {
    FarTraffic w;
    w.drive(6);
    auto cars = w.cars();
    ASSERT_EQ(cars.size(), 3u);
    for (TrafficCar* c : cars) {
        EXPECT_TRUE(c->reduced());
        EXPECT_TRUE(c->body()->isKinematic());
    }
    // On its lane at the lane's speed.
    TrafficCar* car = cars[0];
    float s0 = car->laneDistance();
    w.drive(2, [&] {
        float off = 0;
        w.road->project(flat(car->transform().position()), &off);
        EXPECT_LT(off, 0.6f);
        EXPECT_GT(dot(car->transform().up(), Vec3::up()), 0.99f);
    });
    EXPECT_NEAR(Lane::ahead(s0, car->laneDistance(), w.road->length()), 28.0f, 1.0f);
    EXPECT_NEAR(car->velocity().length(), 14.0f, 0.3f);

    // The focus car comes close: the car is fully simulated again and drives on as it did.
    Continuity seen;
    auto watch = [&] { seen.see(car); };
    w.drive(0.5f, watch);
    Vec3 ahead = car->transform().position() + car->velocity() * 3.0f;
    w.player->transform().setPosition(ahead + Vec3{12, 1, 0});
    w.drive(3, watch);
    EXPECT_FALSE(car->reduced());
    EXPECT_FALSE(car->body()->isKinematic());
    EXPECT_GT(car->gameObject().getComponent<VehicleController>()->groundedWheels(), 3);
    EXPECT_NEAR(car->velocity().length(), 14.0f, 1.0f);
    // And away again: reduced once more.
    w.player->transform().setPosition({0, 1, 0});
    w.drive(3, watch);
    EXPECT_TRUE(car->reduced());
    EXPECT_LT(seen.worstStep, 14.0f * 0.02f * 1.25f);
    EXPECT_LT(seen.worstDv, 1.0f);
    float off = 0;
    w.road->project(flat(car->transform().position()), &off);
    EXPECT_LT(off, 0.8f);
}

TEST_F(Traffic, ReducedCarsQueueOnTheCarAheadAndAHitCarStaysFull) {
    FarTraffic w;
    w.drive(4);
    auto cars = w.cars();
    ASSERT_EQ(cars.size(), 3u);
    // The leader of the three slows right down; the others catch up and queue behind it.
    std::sort(cars.begin(), cars.end(), [&](TrafficCar* a, TrafficCar* b) {
        return Lane::ahead(a->laneDistance(), b->laneDistance(), w.road->length()) > 0;
    });
    TrafficCar* leader = cars.back();
    leader->cruiseSpeed = 4;
    w.drive(25, [&] {
        for (TrafficCar* c : cars) {
            if (c == leader) continue;
            EXPECT_GT(c->gapAhead(), c->safeGap * 0.4f);
        }
    });
    for (TrafficCar* c : cars) {
        EXPECT_TRUE(c->reduced());
        EXPECT_NEAR(c->velocity().length(), 4.0f, 0.5f);
    }
    // Something hits a reduced car: it is a full car from then on, far or not.
    TrafficCar* victim = cars[0];
    GameObject* crate = w.engine.createObject("Crate");
    crate->transform().setPosition(victim->transform().position() + Vec3{0, 4, 0});
    crate->addComponent<BoxCollider>()->setSize({1, 1, 1});
    crate->addComponent<Rigidbody>()->setVelocity({0, -8, 0});
    w.drive(4);
    EXPECT_FALSE(victim->reduced());
    EXPECT_FALSE(victim->body()->isKinematic());
    EXPECT_TRUE(cars[1]->reduced());
}

TEST_F(Traffic, FarTrafficRunsTheSameTwice) {
    auto run = [] {
        FarTraffic w;
        w.drive(5);
        w.player->transform().setPosition(w.cars()[1]->transform().position() + Vec3{10, 1, 0});
        w.drive(3);
        std::vector<float> out;
        for (TrafficCar* c : w.cars()) {
            Vec3 p = c->transform().position();
            out.insert(out.end(), {p.x, p.y, p.z, c->reduced() ? 1.0f : 0.0f});
        }
        return out;
    };
    EXPECT_EQ(run(), run());
}
