// Getting a car back: the upright-reset routine, dents and their repair, air control.
#include <gtest/gtest.h>

#include "engine/vehicle/vehicle_damage.hpp"
#include "engine/vehicle/vehicle_reset.hpp"
#include "vehicle_support.hpp"

using namespace eng;
using namespace vehicletest;

namespace {
struct Recovery : ::testing::Test, DrivingFixture {};
}  // namespace

TEST_F(Recovery, ResetRepairsAtOnceThenUprightsAfterOnePhysicsStep) {
    ground();
    VehicleController* v = car({5, 1.2f, 5});
    v->transform().setRotation(Quat::euler(0, 70, 180));  // on its roof, heading 70
    drive(2.0f);
    ASSERT_LT(v->transform().up().y, -0.9f);
    auto* damage = v->gameObject().getComponent<VehicleDamage>();
    damage->dent(v->transform().position(), Vec3::down(), 0.2f);
    ASSERT_TRUE(damage->damaged());
    v->body()->setAngularVelocity({0.3f, 0, 0.2f});
    Vec3 before = v->transform().position();

    auto* reset = v->gameObject().getComponent<VehicleReset>();
    ASSERT_TRUE(reset->resetUpright());
    EXPECT_FALSE(damage->damaged());  // repaired at once
    EXPECT_EQ(v->transform().position(), before);  // nothing moved yet
    EXPECT_TRUE(reset->resetting());
    engine.step(engine.time().fixedDeltaTime);  // exactly one physics step
    EXPECT_FALSE(reset->resetting());
    Vec3 e = v->transform().eulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 70.0f, 0.5f);
    EXPECT_NEAR(v->transform().position().y, before.y + 1.0f, 0.05f);  // one unit up (one step of settling aside)
    EXPECT_EQ(v->body()->velocity(), Vec3{});
    EXPECT_EQ(v->body()->angularVelocity(), Vec3{});
    drive(2.0f);
    EXPECT_EQ(v->groundedWheels(), 4);  // and lands on its wheels
    EXPECT_GT(v->transform().up().y, 0.99f);
    // Refused on an inactive car.
    v->gameObject().setActive(false);
    EXPECT_FALSE(reset->resetUpright());
}

TEST_F(Recovery, ImpactsDentTheMeshAndRepairRestoresIt) {
    ground();
    VehicleController* v = car();
    auto* damage = v->gameObject().getComponent<VehicleDamage>();
    // A coarse shell: a grid of points on the car's nose and tail.
    for (float x : {-0.8f, 0.0f, 0.8f})
        for (float y : {-0.3f, 0.3f}) {
            damage->vertices.push_back({x, y, 2.1f});
            damage->vertices.push_back({x, y, -2.1f});
        }
    const std::vector<Vec3> original = damage->vertices;
    GameObject* wall = engine.createObject("Wall");
    wall->transform().setPosition({0, 1.5f, 25});
    wall->addComponent<BoxCollider>()->setSize({20, 3, 1});
    settle();
    v->setAccelInput(1);
    drive(3.0f);
    ASSERT_TRUE(v->collided);
    ASSERT_TRUE(damage->damaged());
    EXPECT_GT(damage->totalDeformation(), 0.05f);
    // The nose gave way backwards near the impact; the tail is untouched.
    int dented = 0;
    for (size_t i = 0; i < original.size(); ++i) {
        if (original[i].z > 0) {
            EXPECT_LE(damage->vertices[i].z, original[i].z);
            dented += damage->vertices[i].z < original[i].z - 0.01f;
        } else {
            EXPECT_EQ(damage->vertices[i], original[i]);
        }
        EXPECT_LE(distance(damage->vertices[i], original[i]), damage->maxVertexOffset + 1e-4f);
    }
    EXPECT_GE(dented, 1);
    const Dent& d = damage->dents().front();
    EXPECT_GT(d.point.z, 1.5f);
    EXPECT_LT(d.direction.z, -0.7f);
    damage->repair();
    EXPECT_FALSE(damage->damaged());
    EXPECT_EQ(damage->vertices, original);
    // Soft touches leave no mark; dents never go past the cap.
    damage->dent(v->transform().position(), Vec3::down(), 5.0f);
    EXPECT_FLOAT_EQ(damage->dents().back().depth, damage->maxDentDepth);
    damage->repair();
    Collision soft;
    soft.contacts.push_back({v->transform().position(), {0, 0, -1}, 0});
    soft.relativeVelocity = {0, 0, 2.5f};
    damage->onCollisionEnter(soft);
    EXPECT_FALSE(damage->damaged());
}

TEST_F(Recovery, AirControlFlipsAndRightsTheCar) {
    ground();
    // With rotation correction a car on its roof rolls back onto its wheels by itself.
    VehicleController* v = car({0, 1.2f, 0});
    v->transform().setRotation(Quat::euler(0, 30, 180));
    auto* air = v->gameObject().getComponent<AirControl>();
    air->rotationCorrection = {5, 1, 10};
    air->stopFlip = true;
    drive(4.0f);
    EXPECT_GT(v->transform().up().y, 0.95f);
    EXPECT_EQ(v->groundedWheels(), 4);

    // Without it, it stays on its roof.
    VehicleController* stuck = car({20, 1.2f, 0});
    stuck->transform().setRotation(Quat::euler(0, 0, 180));
    drive(4.0f);
    EXPECT_LT(stuck->transform().up().y, -0.9f);

    // Flip power turns the car in the air by input: pitch input noses it down.
    VehicleController* flyer = car({40, 30, 0});
    auto* fair = flyer->gameObject().getComponent<AirControl>();
    fair->flipPower = {10, 10, -10};
    flyer->body()->setUseGravity(false);
    drive(0.1f);
    flyer->setPitchInput(1);
    drive(0.3f);
    EXPECT_GT(flyer->body()->angularVelocity().x, 1.0f);
    // Steering in the air yaws right and rolls towards the steering side.
    flyer->setPitchInput(0);
    flyer->body()->setAngularVelocity({});
    flyer->setYawInput(1);
    drive(0.3f);
    Vec3 local = flyer->transform().rotation().inverse() * flyer->body()->angularVelocity();
    EXPECT_GT(local.y, 1.0f);
    EXPECT_LT(local.z, -1.0f);
    // stopFlip: spin dies away once the input is released.
    fair->stopFlip = true;
    flyer->setYawInput(0);
    drive(1.5f);
    EXPECT_LT(flyer->body()->angularVelocity().length(), 0.2f);
}
