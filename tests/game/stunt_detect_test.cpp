// The drift detector on a real car: the slide that starts a drift, the connect timer, the
// distance and its bands, and what ends or forfeits a drift.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/vehicle/reference_car.hpp"
#include "engine/vehicle/stunt_settings.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "engine/vehicle/vehicle_engine.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game_fixture.hpp"

using namespace eng;
using game::StuntDetect;

namespace {
// Holds the car at a velocity given in its own axes, just before the detector reads it each
// physics step (it is created first, so its step hook runs first).
struct Slide : Component {
    Ref<Rigidbody> body;
    bool on = false;
    Vec3 local;
    void fixedUpdate() override {
        if (on && body) body->setVelocity(body->rotation() * local);
    }
};

struct Detector : ::testing::Test, gametest::GameFixture {
    Slide* slide = nullptr;
    VehicleController* v = nullptr;
    StuntDetect* d = nullptr;
    GameObject* wall = nullptr;

    Detector() {
        slide = engine.createObject("Slide")->addComponent<Slide>();
        GameObject* g = engine.createObject("Plane");
        g->transform().setPosition({0, -0.5f, 0});
        g->addComponent<BoxCollider>()->setSize({4000, 1, 4000});
        wall = engine.createObject("Wall");
        wall->transform().setPosition({0, 1, -50});
        wall->addComponent<BoxCollider>()->setSize({4, 2, 1});
        engine.addTemplate("car", makeReferenceCar("Car"));
        GameObject* car = engine.instantiate(*engine.loadTemplate("car"), {0, 1, 0}, Quat::identity());
        v = car->getComponent<VehicleController>();
        v->groundName = "Plane";
        d = car->addComponent<StuntDetect>();
        d->engine = car->getComponent<VehicleEngine>();
        slide->body = car->getComponent<Rigidbody>();
        StuntSettings::globalDriftConnectDelay = 50;
        StuntSettings::globalDriftBoostAdd = 1;
        StuntSettings::inverseFixedStepFactor = 2;
        steps(50);  // on its wheels
    }
    // Physics steps of 0.02 s (one frame each).
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.step(0.02);
    }
    void sliding(float sideways, float forwards = 10) {
        slide->on = true;
        slide->local = {sideways, 0, forwards};
    }
    void bump(const char* name) {
        wall->setName(name);
        PhysicsWorld::current().reportCollision(*v->gameObject().getComponent<Collider>(), *wall->getComponent<Collider>(),
                                                v->transform().position(), {0, 0, 1});
    }
    // The car in the air: no wheel on the ground from the next step on.
    void jump() {
        v->transform().setPosition(v->transform().position() + Vec3{0, 6, 0});
        PhysicsWorld::current().syncTransforms();
    }
};
}  // namespace

TEST_F(Detector, ASlideFasterThanFiveMetresASecondSidewaysStartsADrift) {
    struct Case { float sideways; bool drifts; };
    const Case cases[] = {{4.9f, false}, {-4.9f, false}, {5.1f, true}, {-5.1f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sideways);
        d->endDriftTime = 0;
        sliding(c.sideways);
        steps(5);
        EXPECT_EQ(v->groundedWheels(), 4);
        EXPECT_EQ(d->drifting, c.drifts);
        EXPECT_EQ(d->driftDist > 0, c.drifts);
        slide->on = false;
        d->detectDrift = false;  // drops whatever was pending
        steps(1);
        d->detectDrift = true;
    }
}

TEST_F(Detector, TheDriftLastsTheConnectDelayAfterTheSlideStopsAndCountsItsDistance) {
    const float speed = std::sqrt(8.0f * 8 + 10 * 10);
    sliding(8, 10);
    steps(200);  // four seconds
    EXPECT_TRUE(d->drifting);
    EXPECT_NEAR(d->driftDist, 4 * speed, 0.01f);
    // 50 hundredths at 0.02 s a step: 25 steps, half a second of game time.
    sliding(0, 12);
    int drifted = 0;
    while (d->drifting && drifted < 100) {
        steps(1);
        if (d->drifting) ++drifted;
    }
    EXPECT_EQ(drifted, 24);  // the 25th step finds the timer at 0 and scores
    // Scored once, over 50 m: the distance itself, the last 24 steps at 12 m/s included.
    EXPECT_NEAR(d->score, 4 * speed + 24 * 0.02f * 12, 0.01f);
    EXPECT_EQ(d->driftDist, 0.0f);
}

TEST_F(Detector, TheBandsOfADriftsDistance) {
    struct Case { float metres, points; };
    const Case cases[] = {{0, 0},       {49.9f, 0},    {50, 50},     {200, 200},
                          {200.1f, 400.2f}, {500, 1000}, {500.5f, 1501.5f}, {600, 1800}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(StuntDetect::driftPoints(c.metres), c.points) << c.metres;
}

TEST_F(Detector, AJumpEndsAndScoresTheDriftAtOnce) {
    sliding(8, 12);
    steps(10);
    slide->on = false;
    d->driftDist = 120;  // a long slide so far
    jump();
    steps(2);  // the step that saw the wheels leave the ground scored it
    EXPECT_FALSE(d->drifting);
    EXPECT_EQ(d->endDriftTime, 0.0f);
    EXPECT_NEAR(d->score, 120.0f, 0.5f);
    EXPECT_EQ(d->driftDist, 0.0f);
}

TEST_F(Detector, ACrashForfeitsTheDriftAndTheNextStartsFromZero) {
    sliding(8, 12);
    steps(20);
    d->driftDist = 300;
    v->crashing = true;  // as a hard impact sets it
    steps(1);
    EXPECT_FALSE(v->crashing);
    EXPECT_LT(d->driftDist, 1.0f);  // one step of the slide that goes on
    EXPECT_TRUE(d->drifting);
    slide->on = false;
    steps(60);
    EXPECT_EQ(d->score, 0.0f);  // the few metres after the crash are under 50
}

TEST_F(Detector, CollisionsOutsideADriftSayDriftCancelledForOneStepButNotTheGround) {
    bump("Wall");
    steps(1);
    EXPECT_EQ(d->stuntString, "Drift Cancelled");
    EXPECT_FALSE(v->collided);
    steps(1);
    EXPECT_EQ(d->stuntString, "");
    bump("Plane");
    steps(1);
    EXPECT_EQ(d->stuntString, "");
    // Mid-drift a collision restarts the distance instead, silently.
    sliding(8, 12);
    steps(20);
    float before = d->driftDist;
    EXPECT_GT(before, 5.0f);
    bump("Wall");
    steps(1);
    EXPECT_TRUE(d->drifting);
    EXPECT_LT(d->driftDist, 0.5f);
    EXPECT_EQ(d->stuntString, "");
    // With drift detection off every collision is reported.
    d->detectDrift = false;
    bump("Wall");
    steps(1);
    EXPECT_EQ(d->stuntString, "Drift Cancelled");
    EXPECT_EQ(d->driftDist, 0.0f);
}

TEST_F(Detector, ReversingHoldsTheDistanceBackUntilTheCarRollsForwards) {
    sliding(8, 10);
    steps(250);
    float pending = d->driftDist;
    // Rolling backwards as the timer runs out: nothing scored yet, the distance waits.
    sliding(0, -4);
    steps(40);
    EXPECT_FALSE(d->drifting);
    EXPECT_TRUE(v->reversing);
    EXPECT_EQ(d->score, 0.0f);
    EXPECT_GT(d->driftDist, 0.9f * pending);
    // The first step without it scores.
    sliding(0, 3);
    steps(3);
    EXPECT_GT(d->score, 50.0f);
    EXPECT_EQ(d->driftDist, 0.0f);
}

TEST_F(Detector, DriftingFeedsTheBoostReserve) {
    auto* e = v->gameObject().getComponent<VehicleEngine>();
    e->maxBoost = 100;
    e->boost = 0;
    StuntSettings::globalDriftBoostAdd = 2;
    sliding(10, 10);
    steps(50);
    // drift boost add x |sideways| x time scale x 0.0002 x 2, per step
    EXPECT_NEAR(e->boost, 50 * 2 * 10 * 0.0002f * 2, 0.01f);
}
