// The vehicle root's collided, crashing and reversing flags.
#include <gtest/gtest.h>

#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {
struct Flags : ::testing::Test, DrivingFixture {
    GameObject* wall(const std::string& name, const Vec3& pos) {
        GameObject* w = engine.createObject(name);
        w->transform().setPosition(pos);
        w->addComponent<BoxCollider>()->setSize({20, 3, 1});
        return w;
    }
    Collider& shell(VehicleController* v) { return *v->gameObject().getComponent<Collider>(); }
};
}  // namespace

TEST_F(Flags, CollidedIsSetByAnythingButTheGroundAndClearedByTheGround) {
    ground();
    VehicleController* v = car();
    v->groundName = "Plane";
    settle();
    EXPECT_FALSE(v->collided);  // standing on its wheels touches nothing
    GameObject* w = wall("Wall", {0, 1.5f, 12});
    v->setAccelInput(0.6f);
    drive(3.0f);
    EXPECT_TRUE(v->collided);
    // Cleared by a touch of the ground object, by name; set again by anything else.
    struct Case { const char* name; bool collidedAfter; };
    const Case cases[] = {{"Plane", false}, {"Barrel", true}, {"Plane", false}, {"plane", true}, {"Plane (1)", true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        w->setName(c.name);
        world().reportCollision(shell(v), *w->getComponent<Collider>(), v->transform().position(), {0, 0, 1});
        EXPECT_EQ(v->collided, c.collidedAfter);
    }
}

TEST_F(Flags, CrashingNeedsAHardImpact) {
    ground();
    VehicleController* v = car();
    GameObject* w = wall("Wall", {0, 1.5f, 40});
    settle();
    struct Case { float approach; bool crash; };
    // The threshold is the approach speed along the contact normal.
    const Case cases[] = {{3.0f, false}, {6.9f, false}, {7.0f, true}, {20.0f, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.approach);
        v->crashing = false;
        world().reportCollision(shell(v), *w->getComponent<Collider>(), v->transform().position(), {0, 0, c.approach});
        EXPECT_EQ(v->crashing, c.crash);
    }
    // A glancing blow at speed is no crash: only the part along the normal counts.
    v->crashing = false;
    Collision side;
    side.collider = w->getComponent<Collider>();
    side.gameObject = w;
    side.contacts.push_back({v->transform().position(), {1, 0, 0}, 0});
    side.relativeVelocity = {-4, 0, 25};
    v->onCollisionEnter(side);
    EXPECT_FALSE(v->crashing);
    EXPECT_TRUE(v->collided);
    // In the simulation: driving into the wall at speed crashes, nudging it does not.
    v->crashing = false;
    v->setAccelInput(1);
    drive(4.0f);
    EXPECT_TRUE(v->crashing);
}

TEST_F(Flags, ANudgeIntoAWallIsACollisionButNoCrash) {
    ground();
    VehicleController* v = car();
    wall("Wall", {0, 1.5f, 6});
    settle();
    v->setAccelInput(0.25f);
    drive(4.0f);
    EXPECT_TRUE(v->collided);
    EXPECT_FALSE(v->crashing);
}

TEST_F(Flags, ReversingIsTrueWhileRollingBackwards) {
    ground();
    VehicleController* v = car();
    settle();
    EXPECT_FALSE(v->reversing);
    v->setBrakeInput(1);
    bool sawReversing = false;
    drive(2.0f, [&] { sawReversing = sawReversing || v->reversing; });
    EXPECT_TRUE(sawReversing);
    EXPECT_TRUE(v->reversing);
    // Cleared by whoever reads it, set again while still going backwards.
    v->reversing = false;
    drive(0.1f);
    EXPECT_TRUE(v->reversing);
    v->setBrakeInput(0);
    v->setAccelInput(1);
    drive(2.0f);
    EXPECT_FALSE(v->reversing);
}
