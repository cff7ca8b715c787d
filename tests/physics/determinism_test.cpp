// The same scene gives the same transforms bit for bit, in a second engine; a world lives and
// dies with its engine.
#include <gtest/gtest.h>

#include <cstring>

#include "physics_support.hpp"

using namespace eng;
using namespace physicstest;

namespace {

std::vector<std::uint32_t> bits(const std::vector<GameObject*>& objs) {
    std::vector<std::uint32_t> out;
    for (GameObject* o : objs) {
        Vec3 p = o->transform().position();
        Quat q = o->transform().rotation();
        for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) {
            std::uint32_t u;
            std::memcpy(&u, &f, sizeof u);
            out.push_back(u);
        }
    }
    return out;
}

// A pile of boxes and balls thrown at each other over a ramp, with a trigger counting passes.
std::vector<std::uint32_t> runScene(int& triggerEvents) {
    PhysicsFixture f;
    f.ground();
    GameObject* ramp = f.box("Ramp", {0, 1, 8}, {6, 0.5f, 6}, false);
    ramp->transform().setRotation(Quat::euler(-20, 0, 0));
    GameObject* zone = f.trigger("Zone", {0, 1, 0}, {20, 2, 2});
    f.probe(zone, "zone");
    std::vector<GameObject*> movers;
    for (int i = 0; i < 24; ++i) {
        float x = (i % 6) * 1.3f - 3.0f, y = 2.0f + (i / 6) * 1.2f, z = 14.0f + (i % 3) * 0.4f;
        GameObject* o = i % 3 == 0 ? f.ball("Ball", {x, y, z}, 0.45f) : f.box("Box", {x, y, z}, {0.8f, 0.8f, 0.8f}, true, 1.0f + i * 0.1f);
        auto* rb = o->getComponent<Rigidbody>();
        rb->setVelocity({0.3f * (i % 5) - 0.6f, 0, -6.0f - (i % 4)});
        rb->setAngularVelocity({0.1f * i, 0.05f * i, 0});
        movers.push_back(o);
    }
    for (int i = 0; i < 300; ++i) f.engine.step(1.0 / 60.0);
    triggerEvents = countEvents("zone", "trigger+") + countEvents("zone", "trigger-");
    return bits(movers);
}

}  // namespace

TEST(Determinism, SameSceneTwiceGivesTheSameBits) {
    int eventsA = 0, eventsB = 0;
    auto a = runScene(eventsA);
    auto b = runScene(eventsB);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
    EXPECT_EQ(eventsA, eventsB);
    EXPECT_GT(eventsA, 10);  // the scene really did something
}

TEST(WorldLifetime, AWorldLivesAndDiesWithItsEngine) {
    for (int round = 0; round < 3; ++round) {
        Engine e;  // likely the same address every round
        EXPECT_EQ(PhysicsWorld::find(e), nullptr);
        PhysicsWorld& w = PhysicsWorld::ensure(e);
        EXPECT_EQ(&PhysicsWorld::current(), &w);
        EXPECT_EQ(w.stepCount(), 0);
        registerPhysicsTypes();
        GameObject* b = e.createObject("B");
        b->addComponent<SphereCollider>();
        b->addComponent<Rigidbody>();
        for (int i = 0; i < 10; ++i) e.step(1.0 / 60.0);
        EXPECT_GT(w.stepCount(), 5);
        EXPECT_LT(b->transform().position().y, 0.0f);
    }
    // Nested engines each get their own world.
    Engine outer;
    PhysicsWorld& wo = PhysicsWorld::ensure(outer);
    {
        Engine inner;
        EXPECT_NE(&PhysicsWorld::current(), &wo);
    }
    EXPECT_EQ(&PhysicsWorld::current(), &wo);
}
