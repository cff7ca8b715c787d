// Rigid bodies: gravity, the four force modes, kinematic and gravity flags, transforms moved by
// scripts, activation and destruction.
#include <gtest/gtest.h>

#include <cmath>

#include "physics_support.hpp"

using namespace eng;
using namespace physicstest;

namespace {
struct Bodies : ::testing::Test, PhysicsFixture {
    Rigidbody* floating(const std::string& name, const Vec3& pos, float mass = 2) {
        GameObject* o = box(name, pos, {1, 1, 1}, true, mass);
        auto* rb = o->getComponent<Rigidbody>();
        rb->setUseGravity(false);
        rb->setAngularDrag(0);
        return rb;
    }
};
void expectNear(const Vec3& a, const Vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST_F(Bodies, FallUnderGravityAndRestOnTheGround) {
    GameObject* b = box("Box", {0, 20, 0}, {1, 1, 1}, true);
    for (int i = 0; i < 50; ++i) fixedStep();  // one second
    EXPECT_NEAR(b->getComponent<Rigidbody>()->velocity().y, -9.81f, 1e-3f);
    EXPECT_NEAR(b->transform().position().y, 20.0f - 0.5f * 9.81f, 0.15f);
    ground();
    frames(240);
    EXPECT_NEAR(b->transform().position().y, 0.5f, 0.03f);
    EXPECT_TRUE(b->getComponent<Rigidbody>()->isSleeping());
}

TEST_F(Bodies, ForceModesAtTheCentre) {
    struct Case { ForceMode mode; float expectBeforeStep, expectAfterStep; };
    // A 2 kg body pushed with 10 along z, then one fixed step of 0.02 s.
    const Case cases[] = {
        {ForceMode::Force, 0.0f, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f, 10.0f},
    };
    int i = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Rigidbody* rb = floating("B" + std::to_string(i), {i * 5.0f, 0, 0});
        frames(1);
        rb->addForce({0, 0, 10}, c.mode);
        EXPECT_NEAR(rb->velocity().z, c.expectBeforeStep, 1e-5f);
        fixedStep();
        EXPECT_NEAR(rb->velocity().z, c.expectAfterStep, 1e-5f);
        fixedStep();  // a force lasts one step only
        EXPECT_NEAR(rb->velocity().z, c.expectAfterStep, 1e-5f);
        ++i;
    }
}

TEST_F(Bodies, ForcesAtAPointAndTorquesTurnTheBody) {
    Rigidbody* a = floating("A", {0, 0, 0});
    Rigidbody* b = floating("B", {5, 0, 0});
    Rigidbody* c = floating("C", {10, 0, 0});
    frames(1);
    // A push on the right-hand edge, forwards: no net turn about x or z, a yaw to the left.
    a->addForceAtPosition({0, 0, 10}, a->position() + Vec3{0.5f, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(a->velocity().z, 5.0f, 1e-4f);
    EXPECT_LT(a->angularVelocity().y, -1.0f);
    EXPECT_NEAR(a->getPointVelocity(a->position() + Vec3{0.5f, 0, 0}).z,
                5.0f - 0.5f * a->angularVelocity().y, 1e-3f);
    // Torque as a velocity change is mass independent; relative torque turns about body axes.
    b->addTorque({0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(b->angularVelocity().y, 3.0f, 1e-5f);
    c->transform().setRotation(Quat::euler(0, 0, 90));  // body up now points along world -x
    c->addRelativeTorque({0, 2, 0}, ForceMode::VelocityChange);
    expectNear(c->angularVelocity(), {-2, 0, 0}, 1e-4f);
    c->addRelativeForce({0, 4, 0}, ForceMode::VelocityChange);
    expectNear(c->velocity(), {-4, 0, 0}, 1e-4f);
}

TEST_F(Bodies, KinematicAndGravityFlags) {
    ground();
    Rigidbody* kin = box("Pusher", {0, 0.5f, 0}, {1, 1, 1}, true)->getComponent<Rigidbody>();
    kin->setKinematic(true);
    Rigidbody* crate = box("Crate", {1.6f, 0.5f, 0}, {1, 1, 1}, true, 5)->getComponent<Rigidbody>();
    Rigidbody* balloon = box("Balloon", {0, 5, 10}, {1, 1, 1}, true)->getComponent<Rigidbody>();
    balloon->setUseGravity(false);
    frames(10);
    // Forces do nothing to a kinematic body; its transform moves it and it pushes the crate.
    kin->addForce({0, 1000, 0}, ForceMode::Impulse);
    for (int i = 0; i < 60; ++i) {
        kin->transform().setPosition({i * 0.05f, 0.5f, 0});
        frames(1);
    }
    EXPECT_NEAR(kin->position().y, 0.5f, 1e-5f);
    EXPECT_GT(crate->position().x, 3.0f);
    EXPECT_NEAR(balloon->position().y, 5.0f, 1e-5f);
    balloon->setUseGravity(true);
    frames(30);
    EXPECT_LT(balloon->position().y, 4.0f);
}

TEST_F(Bodies, MovingTheTransformMovesTheBody) {
    Rigidbody* rb = floating("Mover", {0, 0, 0});
    rb->setVelocity({1, 0, 0});
    frames(30);
    rb->transform().setPosition({100, 0, 0});
    rb->transform().setRotation(Quat::euler(0, 90, 0));
    frames(30);
    // Continues from the new place with its velocity.
    EXPECT_NEAR(rb->position().x, 100.5f, 0.05f);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    EXPECT_NEAR(angleBetween(rb->rotation(), Quat::euler(0, 90, 0)), 0.0f, 0.1f);
    RaycastHit hit;
    EXPECT_TRUE(world().raycast({100.5f, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_FALSE(world().raycast({0.5f, 10, 0}, Vec3::down(), 20, hit));
}

TEST_F(Bodies, PartsMovedOnAMovedBodyAndARescaledBodyAreSeen) {
    // A kinematic body with a part on a child object; the body and the part are written in the
    // same frame, and later the body is rescaled on its own.
    GameObject* root = engine.createObject("Carrier");
    auto* rb = root->addComponent<Rigidbody>();
    rb->setKinematic(true);
    GameObject* part = engine.activeScene().createObject("Part", root);
    part->addComponent<BoxCollider>()->setSize({1, 1, 1});
    frames(2);
    RaycastHit hit;
    auto hitAt = [&](float x, float z) { return world().raycast({x, 10, z}, Vec3::down(), 20, hit); };
    ASSERT_TRUE(hitAt(0, 0));
    root->transform().setPosition({20, 0, 0});
    part->transform().setLocalPosition({0, 0, 5});
    frames(1);
    EXPECT_TRUE(hitAt(20, 5));
    EXPECT_FALSE(hitAt(20, 0));
    EXPECT_FALSE(hitAt(0, 0));
    root->transform().setLocalScale({4, 1, 1});
    frames(1);
    EXPECT_TRUE(hitAt(21.5f, 5));  // the part is 4 m wide now
    EXPECT_FALSE(hitAt(22.5f, 5));
}

TEST_F(Bodies, BodiesFollowActivationAndDestruction) {
    ground();
    GameObject* o = box("Crate", {0, 3, 0}, {1, 1, 1}, true);
    Rigidbody* rb = o->getComponent<Rigidbody>();
    frames(20);
    float y = rb->position().y;
    o->setActive(false);
    EXPECT_FALSE(rb->inWorld());
    frames(20);
    EXPECT_FLOAT_EQ(rb->position().y, y);  // out of the world: frozen
    RaycastHit hit;
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Plane");
    o->transform().setPosition({0, 1, 0});
    o->setActive(true);
    EXPECT_TRUE(rb->inWorld());
    EXPECT_EQ(rb->velocity(), Vec3{});  // back at rest where its transform is
    EXPECT_FLOAT_EQ(rb->position().y, 1.0f);
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_EQ(hit.gameObject(), o);
    // Destroying leaves the world at once, not at the end of the frame.
    engine.destroy(o);
    ASSERT_TRUE(world().raycast({0, 10, 0}, Vec3::down(), 20, hit));
    EXPECT_EQ(hit.gameObject()->name(), "Plane");
    frames(2);
    EXPECT_EQ(engine.find("Crate"), nullptr);
}

TEST_F(Bodies, DragAndCentreOfMass) {
    Rigidbody* slow = floating("Slow", {0, 0, 0});
    slow->setDrag(1.0f);
    slow->setVelocity({10, 0, 0});
    for (int i = 0; i < 50; ++i) fixedStep();
    EXPECT_NEAR(slow->velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.05f);

    // Two equal boxes under one body: the centre of mass is between them until set.
    GameObject* root = engine.createObject("Dumbbell");
    root->transform().setPosition({0, 0, 20});
    auto* rb = root->addComponent<Rigidbody>();
    rb->setUseGravity(false);
    for (float x : {-1.0f, 3.0f}) {
        GameObject* part = engine.activeScene().createObject("Part", root);
        part->transform().setLocalPosition({x, 0, 0});
        part->addComponent<BoxCollider>();
    }
    expectNear(rb->centerOfMass(), {1, 0, 0}, 1e-5f);
    expectNear(rb->worldCenterOfMass(), {1, 0, 20}, 1e-5f);
    EXPECT_GT(rb->inertiaTensor().y, rb->inertiaTensor().x);  // long along x: hard to yaw
    rb->setCenterOfMass({-1, 0, 0});
    expectNear(rb->worldCenterOfMass(), {-1, 0, 20}, 1e-5f);
    // A push through the centre of mass does not turn it.
    rb->addForceAtPosition({0, 0, 5}, rb->worldCenterOfMass(), ForceMode::Impulse);
    EXPECT_NEAR(rb->angularVelocity().length(), 0.0f, 1e-5f);
    frames(30);
    expectNear(root->transform().position() - Vec3{0, 0, 20}, {0, 0, rb->velocity().z * 0.5f}, 0.02f);
}
