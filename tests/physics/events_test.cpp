// Trigger and collision events: once per overlap, who hears them, and no event to an object that
// is gone, going or switched off.
#include <gtest/gtest.h>

#include "physics_support.hpp"

using namespace eng;
using namespace physicstest;

namespace {
// Each test gets a fresh engine and an emptied event list, and calls the scene helpers as its own
// members. Where a local variable is named ball, the helper is reached as this->ball, since the
// local hides it.
struct Events : ::testing::Test, PhysicsFixture {};
}  // namespace

// The ball starts at y 3 with radius 0.5 and the zone spans -0.5 to 0.5, so they overlap while the
// ball's centre is between 1 and -1. Going one fixed step at a time lets the loop note the step of
// the entry and of the exit.
TEST_F(Events, TriggerEntryAndExitOnceEachPerPass) {
    GameObject* zone = trigger("Zone", {0, 0, 0}, {4, 1, 4});
    GameObject* ball = this->ball("Ball", {0, 3, 0});
    probe(zone, "zone");
    probe(ball, "ball");
    int enterStep = -1, exitStep = -1;
    for (int i = 0; i < 120; ++i) {
        fixedStep();
        // The negative check keeps the first hit; the count stays at 1 afterwards and would
        // otherwise overwrite it in later steps.
        if (enterStep < 0 && countEvents("zone", "trigger+") == 1) enterStep = i;
        if (exitStep < 0 && countEvents("zone", "trigger-") == 1) exitStep = i;
    }
    EXPECT_EQ(countEvents("zone", "trigger+"), 1);
    EXPECT_EQ(countEvents("zone", "trigger-"), 1);
    EXPECT_EQ(countEvents("ball", "trigger+"), 1);
    EXPECT_EQ(countEvents("ball", "trigger-"), 1);
    EXPECT_GT(exitStep, enterStep + 3);  // it stayed inside for a while without repeats
    EXPECT_EQ(countEvents("zone", "collision+"), 0);  // triggers never collide
    for (auto& e : events()) EXPECT_EQ(e.other, e.receiver == "zone" ? "Ball" : "Zone");
    EXPECT_LT(ball->transform().position().y, -3.0f);  // it fell through: a trigger does not push
}

// The ball hangs still in the middle of the zone with gravity off, so nothing but the toggles can
// change the overlap.
TEST_F(Events, SwitchingAColliderOffAndOnWhileOverlappingReportsANewEntry) {
    GameObject* zone = trigger("Zone", {0, 0, 0}, {4, 4, 4});
    GameObject* ball = this->ball("Ball", {0, 0, 0});
    ball->getComponent<Rigidbody>()->setUseGravity(false);
    probe(zone, "zone");
    probe(ball, "ball");
    frames(5);
    ASSERT_EQ(countEvents("zone", "trigger+"), 1);

    struct Case { const char* what; std::function<void()> off, on; };
    Collider* zc = zone->getComponent<Collider>();
    Collider* bc = ball->getComponent<Collider>();
    const Case cases[] = {
        {"trigger collider", [&] { zc->setEnabled(false); }, [&] { zc->setEnabled(true); }},
        {"body collider", [&] { bc->setEnabled(false); }, [&] { bc->setEnabled(true); }},
        {"trigger object", [&] { zone->setActive(false); }, [&] { zone->setActive(true); }},
    };
    // Events are not cleared between cases, so this is a running total: 1 from the first overlap,
    // then 2, 3 and 4 after the three toggles.
    int expected = 1;
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.off();
        c.on();  // same frame, as a script toggling its own collider does
        frames(3);
        ++expected;
        EXPECT_EQ(countEvents("zone", "trigger+"), expected);
        EXPECT_EQ(countEvents("ball", "trigger+"), expected);
        EXPECT_EQ(countEvents("zone", "trigger-"), 0);  // leaving the world is not an exit
    }
    // Switched off for a while: nothing at all meanwhile.
    zc->setEnabled(false);
    events().clear();
    frames(10);
    EXPECT_TRUE(events().empty());
}

// Each case removes or switches off one side, either before the first frame or inside the zone's
// own handler, and counts who still hears the entry. In the handler cases the zone has already
// been told, so it counts 1 and the ball 0.
TEST_F(Events, NoEventReachesAnObjectThatIsDestroyedDyingOrInactive) {
    struct Case {
        const char* what;
        // Runs in the frame before the ball would reach the zone, or from the zone's handler.
        std::function<void(Engine&, GameObject* ball, GameObject* zone)> before;
        std::function<void(Probe&, GameObject* ball)> zoneHandler;
        int zoneEnters, ballEnters;
    };
    const Case cases[] = {
        {"ball destroyed (deferred) before it arrives", [](Engine& e, GameObject* b, GameObject*) { e.destroy(b); }, {}, 0, 0},
        {"ball deactivated before it arrives", [](Engine&, GameObject* b, GameObject*) { b->setActive(false); }, {}, 0, 0},
        {"zone deactivated before it arrives", [](Engine&, GameObject*, GameObject* z) { z->setActive(false); }, {}, 0, 0},
        {"zone's handler destroys the ball", {},
         [](Probe&, GameObject* b) { Engine::current().destroy(b); }, 1, 0},
        {"zone's handler destroys the ball at once", {},
         [](Probe&, GameObject* b) { Engine::current().destroyImmediate(b); }, 1, 0},
        {"zone's handler deactivates the ball", {}, [](Probe&, GameObject* b) { b->setActive(false); }, 1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one engine. The list is emptied after the objects go, so nothing
        // recorded during the teardown counts towards the next case.
        engine.destroyAllObjects();
        events().clear();
        GameObject* zone = trigger("Zone", {0, 0, 0}, {4, 1, 4});  // lower id: hears first
        // The underside is at 0.9 - 0.5 = 0.4, already below the zone's top at 0.5, so an entry is
        // due as soon as physics runs and the before action has to come ahead of the first frame.
        GameObject* ball = this->ball("Ball", {0, 0.9f, 0});
        ball->getComponent<Rigidbody>()->setVelocity({0, -3, 0});
        // The handler tests this before use, so it does not pass on a pointer to a ball that is
        // gone.
        Ref<GameObject> ballRef(ball);
        Probe* zp = probe(zone, "zone");
        probe(ball, "ball");
        // A second probe on the same object checks that its other components are silenced too, not
        // just the first in line.
        probe(ball, "ball2");
        if (c.zoneHandler) zp->onEvent = [&, h = c.zoneHandler](Probe& p, const std::string& kind, Collider*) {
            if (kind == "trigger+" && ballRef) h(p, ballRef.get());
        };
        if (c.before) c.before(engine, ball, zone);
        frames(60);
        EXPECT_EQ(countEvents("zone", "trigger+"), c.zoneEnters);
        EXPECT_EQ(countEvents("ball", "trigger+"), c.ballEnters);
        EXPECT_EQ(countEvents("ball2", "trigger+"), c.ballEnters);
        // Losing one side by removal or deactivation is not reported as an exit to either party.
        EXPECT_EQ(countEvents("zone", "trigger-"), 0);
        EXPECT_EQ(countEvents("ball", "trigger-"), 0);
    }
}

// The children carry colliders but no Rigidbody, so they count as parts of the car. The bumper's
// underside starts at 2 - 0.25 - 0.25 = 1.5 and the body's at 2, so the bumper lands first and the
// car tips until the body touches as well.
TEST_F(Events, ACompoundBodysChildColliderReportsToTheChildAndTheBody) {
    ground();
    GameObject* car = engine.createObject("Car");
    car->transform().setPosition({0, 2, 0});
    car->addComponent<Rigidbody>()->setMass(100);
    GameObject* body = engine.activeScene().createObject("Body", car);
    body->transform().setLocalPosition({0, 0.5f, 0});
    body->addComponent<BoxCollider>()->setSize({2, 1, 4});
    GameObject* bumper = engine.activeScene().createObject("Bumper", car);
    bumper->transform().setLocalPosition({0, -0.25f, 2.5f});
    bumper->addComponent<BoxCollider>()->setSize({2, 0.5f, 1});
    probe(car, "car");
    probe(body, "body");
    probe(bumper, "bumper");
    probe(engine.find("Plane"), "plane");
    frames(90);
    // Both children touch the ground: each child hears its own contact, the body object both.
    EXPECT_EQ(countEvents("body", "collision+"), 1);
    EXPECT_EQ(countEvents("bumper", "collision+"), 1);
    // Entries go by collider pair, so one car on one plane gives two to the car and two to the
    // plane.
    EXPECT_EQ(countEvents("car", "collision+"), 2);
    EXPECT_EQ(countEvents("plane", "collision+"), 2);
    for (auto& e : events()) {
        if (e.receiver == "plane") {
            // Asserted first because the next line dereferences it. The rigidbody and rootObject
            // lead to the car, while other names the child whose collider touched.
            ASSERT_NE(e.collision.rigidbody, nullptr);
            EXPECT_EQ(&e.collision.rigidbody->gameObject(), car);
            EXPECT_EQ(e.collision.rootObject(), car);
            EXPECT_TRUE(e.other == "Body" || e.other == "Bumper");
        }
        if (e.receiver == "car") {
            EXPECT_EQ(e.other, "Plane");
            ASSERT_NE(e.collision.thisCollider, nullptr);
        }
    }
    // The child's own events name it as this side.
    for (auto& e : events()) {
        if (e.receiver != "bumper") continue;
        EXPECT_EQ(&e.collision.thisCollider->gameObject(), bumper);
    }
}

// One impact is seen from both sides: the normal and the relative velocity change sign between the
// two records.
TEST_F(Events, ACollisionCarriesTheOtherSideContactAndImpactVelocity) {
    GameObject* g = ground();
    GameObject* ball = this->ball("Ball", {0, 5, 0});
    probe(g, "plane");
    probe(ball, "ball");
    frames(90);
    ASSERT_EQ(countEvents("ball", "collision+"), 1);
    ASSERT_EQ(countEvents("plane", "collision+"), 1);
    // These point into the shared event list, which may move its storage when it grows. They, and
    // the references taken from them, are last used before frames(10) below records the exits.
    const Event* onBall = nullptr;
    const Event* onPlane = nullptr;
    for (auto& e : events()) {
        if (e.kind != "collision+") continue;
        (e.receiver == "ball" ? onBall : onPlane) = &e;
    }
    // Fell 4.5 m: about 9.4 m/s at impact, measured before the contact stopped it.
    const Collision& c = onBall->collision;
    EXPECT_EQ(c.gameObject, g);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.rootObject(), g);
    ASSERT_FALSE(c.contacts.empty());
    EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);   // from the ground towards the ball
    EXPECT_NEAR(c.contacts[0].point.y, 0.0f, 0.1f);  // within one step's travel of the surface
    EXPECT_NEAR(c.relativeVelocity.y, -9.4f, 0.4f);
    EXPECT_NEAR(c.impactSpeed(), 9.4f, 0.4f);
    const Collision& back = onPlane->collision;
    EXPECT_EQ(back.rigidbody, ball->getComponent<Rigidbody>());
    EXPECT_NEAR(back.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(back.relativeVelocity.y, 9.4f, 0.4f);
    // Lifted off again: one exit each.
    ball->getComponent<Rigidbody>()->setVelocity({0, 6, 0});
    // Ten frames at 6 m/s upwards, less gravity, lift the ball about 0.86 m, too short a time for
    // it to fall back and touch again.
    frames(10);
    EXPECT_EQ(countEvents("ball", "collision-"), 1);
    EXPECT_EQ(countEvents("plane", "collision-"), 1);
}

// The objects stand 50 units apart and the car has no gravity, so the simulation makes no contact
// of its own and the events come from the report calls.
TEST_F(Events, ReportedEventsReachTheSameReceiversAsSimulatedOnes) {
    GameObject* zone = trigger("Zone", {50, 0, 0}, {1, 1, 1});
    GameObject* car = engine.createObject("Car");
    car->addComponent<Rigidbody>()->setUseGravity(false);
    GameObject* body = engine.activeScene().createObject("Body", car);
    body->addComponent<BoxCollider>();
    GameObject* wall = box("Wall", {-50, 0, 0}, {1, 1, 1}, false);
    probe(zone, "zone");
    probe(car, "car");
    probe(body, "body");
    probe(wall, "wall");
    Collider& bc = *body->getComponent<Collider>();
    world().reportTriggerEnter(bc, *zone->getComponent<Collider>());
    world().reportTriggerExit(bc, *zone->getComponent<Collider>());
    EXPECT_EQ(countEvents("zone", "trigger+"), 1);
    EXPECT_EQ(countEvents("car", "trigger+"), 1);
    EXPECT_EQ(countEvents("body", "trigger+"), 1);
    EXPECT_EQ(countEvents("body", "trigger-"), 1);
    // The point is on the wall's near face, -50 + 0.5. The velocity is given as the first collider
    // sees it, -12 along x; the wall's record has it negated and the normal turned round.
    world().reportCollision(bc, *wall->getComponent<Collider>(), {-49.5f, 0, 0}, {-12, 0, 0});
    ASSERT_EQ(countEvents("car", "collision+"), 1);
    ASSERT_EQ(countEvents("wall", "collision+"), 1);
    for (auto& e : events()) {
        if (e.kind != "collision+") continue;
        float sign = e.receiver == "wall" ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(e.collision.relativeVelocity.x, -12.0f * sign);
        EXPECT_NEAR(e.collision.impactSpeed(), 12.0f, 1e-4f);
        EXPECT_FLOAT_EQ(e.collision.contacts[0].normal.x, 1.0f * sign);
    }
    // The same checks: an inactive receiver hears nothing.
    wall->setActive(false);
    events().clear();
    world().reportCollision(bc, *wall->getComponent<Collider>(), {-49.5f, 0, 0}, {-12, 0, 0});
    EXPECT_EQ(countEvents("wall", "collision+"), 0);
    EXPECT_EQ(countEvents("car", "collision+"), 1);
    // Reports leave the simulation's own bookkeeping alone: no exit follows.
    frames(5);
    EXPECT_EQ(countEvents("zone", "trigger-"), 0);
}
