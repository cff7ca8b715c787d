// The moving hazards in small scenes of their own: the spring pad's frames, the barrier's table
// and its wrap at 0 degrees, the toll-booth gate, the pushers, and bodies pushed through contacts
// by the hammer, fan, spinner, barrier and pad.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/anim/animator.hpp"
#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigidbody.hpp"
#include "game/objects/barrier_opening_script.hpp"
#include "game/objects/box_out.hpp"
#include "game/objects/pushers.hpp"
#include "game/objects/rotating_hazards.hpp"
#include "game/objects/ticket_booth.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;
using game::BarrierOpeningScript;
using game::box_out;

namespace {
struct Hazards : ::testing::Test, GameFixture {
    Hazards() {
        scenes({{"Hazard Yard", [](Scene&) {}}});
        open(0);
    }
    GameObject* object(const std::string& name, const Vec3& pos, GameObject* parent = nullptr) {
        GameObject* o = engine.createObject(name);
        if (parent) o->setParent(parent, false);
        o->transform().setLocalPosition(pos);
        return o;
    }
    BoxCollider* box(GameObject* o, const Vec3& size, bool trigger = false) {
        auto* c = o->addComponent<BoxCollider>();
        c->setSize(size);
        c->setTrigger(trigger);
        return c;
    }
    // A dynamic crate of `mass` kg, without gravity unless asked.
    Rigidbody* crate(const std::string& name, const Vec3& pos, float mass, bool gravity = false) {
        GameObject* o = object(name, pos);
        box(o, {1, 1, 1});
        auto* rb = o->addComponent<Rigidbody>();
        rb->setMass(mass);
        rb->setUseGravity(gravity);
        return rb;
    }
    void steps(int n) { frames(n, 0.02); }  // one physics step a frame
};
}  // namespace

// ---- spring pad

TEST_F(Hazards, SpringPadRisesSixFramesSinksAndPausesWithItsBoxOnlyOnWhileRising) {
    GameObject* pad = object("Pad", {0, box_out::kBottom, 0});
    BoxCollider* solid = box(pad, {2, 0.6f, 2});
    box(pad, {2, 1, 2}, true);
    auto* p = pad->addComponent<box_out>();
    p->launchSpeed = 5;
    p->compressSpeed = 3.5f;
    p->frequency = 0.09f;
    EXPECT_EQ(p->box(), solid);  // the solid one, not the trigger
    ASSERT_NE(pad->getComponent<Rigidbody>(), nullptr);
    EXPECT_TRUE(pad->getComponent<Rigidbody>()->isKinematic());
    auto y = [&] { return pad->transform().localPosition().y; };

    steps(5);
    EXPECT_NEAR(y(), -0.311f + 0.5f, 1e-4f);
    EXPECT_TRUE(solid->enabled());
    steps(1);
    EXPECT_NEAR(y(), 0.289f, 1e-4f);
    EXPECT_FALSE(solid->enabled());  // at the top: off for the way down
    // Sinking 0.07 a frame: 0.289 to below -0.311 takes 9 frames.
    steps(8);
    EXPECT_NEAR(y(), 0.289f - 8 * 0.07f, 1e-4f);
    steps(1);
    EXPECT_NEAR(y(), 0.289f - 9 * 0.07f, 1e-4f);
    float bottom = y();
    // The pause of 0.09 s runs out in the fifth frame of 0.02; the box is off until then.
    steps(4);
    EXPECT_FLOAT_EQ(y(), bottom);
    EXPECT_FALSE(solid->enabled());
    steps(1);
    EXPECT_FLOAT_EQ(y(), bottom);
    EXPECT_TRUE(solid->enabled());
    steps(1);
    EXPECT_NEAR(y(), bottom + 0.1f, 1e-4f);
}

TEST_F(Hazards, SpringPadWithoutPauseRisesOnTheFrameAfterItReachesTheBottom) {
    GameObject* pad = object("Pad", {0, 0.2f, 0});
    box(pad, {1, 0.2f, 1});
    auto* p = pad->addComponent<box_out>();
    p->launchSpeed = 5;
    p->compressSpeed = 40;  // 0.8 a frame: top to bottom in one
    p->frequency = 0;
    steps(1);  // 0.2 -> 0.3, at the top: off
    EXPECT_FALSE(p->box()->enabled());
    steps(1);  // 0.3 -> -0.5
    EXPECT_LE(pad->transform().localPosition().y, box_out::kBottom);
    float bottom = pad->transform().localPosition().y;
    steps(1);
    EXPECT_NEAR(pad->transform().localPosition().y, bottom + 0.1f, 1e-4f);
    EXPECT_TRUE(p->box()->enabled());
}

TEST_F(Hazards, ABodyStandingOnASpringPadIsThrownUp) {
    object("Ground", {0, -0.5f, 0});
    box(engine.find("Ground"), {20, 1, 20});
    // The pad's hole: its top is level with the ground when down, 1.1 m above it at the top.
    GameObject* mount = object("Pad Mount", {0, 0, 0});
    mount->transform().setLocalScale({1, 2, 1});
    GameObject* pad = object("Pad", {0, box_out::kBottom, 0}, mount);
    box(pad, {3, 0.311f, 3});
    auto* p = pad->addComponent<box_out>();
    p->launchSpeed = 4;  // 8 m/s at this scale
    p->compressSpeed = 1;
    p->frequency = 2;
    Rigidbody* load = crate("Load", {0, 0.5f, 0}, 1200, true);
    float highest = 0;
    for (int i = 0; i < 60; ++i) {
        steps(1);
        highest = std::max(highest, load->transform().position().y);
    }
    // Lifted 1.1 m by the pad, then flying on at about 8 m/s: over three metres up.
    EXPECT_GT(highest, 3.0f);
    EXPECT_LT(load->transform().position().y, highest);  // and it comes down again
}

TEST_F(Hazards, ThePadsTriggerLiftsABodyAndIgnoresAColliderWithoutOne) {
    GameObject* pad = object("Pad", {0, box_out::kBottom, 0});
    box(pad, {1, 0.2f, 1});
    box(pad, {4, 4, 4}, true);
    auto* p = pad->addComponent<box_out>();
    Rigidbody* light = crate("Light", {10, 1, 0}, 1);
    BoxCollider* prop = box(object("Prop", {0, 1, 0}), {1, 1, 1});
    steps(1);
    p->onTriggerEnter(*prop);  // no body: nothing, no crash
    light->transform().setPosition({0, 1, 0});
    steps(1);  // it enters: the push acts in the next step
    EXPECT_NEAR(light->velocity().y, 0.0f, 1e-4f);
    steps(1);
    // 70 N on 1 kg for one 0.02 s step: about 1.4 m/s up.
    float lifted = light->velocity().y;
    EXPECT_NEAR(lifted, 1.4f, 0.15f);
    steps(5);  // once per entry
    EXPECT_NEAR(light->velocity().y, lifted, 1e-3f);
}

// ---- barrier

TEST_F(Hazards, BarrierTable) {
    struct Case {
        float a;
        int direction;
        bool reverse;
        float expected;
    };
    const float mx = 90, mn = 0, d = 2;
    const Case cases[] = {
        {45, 1, false, 47},    {90, 1, false, 90},   {45, -1, false, 43}, {0, -1, false, 0},
        {45, 1, true, 45},     {100, 1, true, 98},   {-5, -1, true, -3},  {0, -1, true, 0},
        {400, 0, false, 400},  {45, 2, false, 45},   {45, -2, true, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " dir " + std::to_string(c.direction) + (c.reverse ? " reversed" : ""));
        EXPECT_FLOAT_EQ(BarrierOpeningScript::nextAngle(c.a, d, c.direction, c.reverse, mx, mn), c.expected);
    }
}

namespace {
struct BarrierYard : Hazards {
    GameObject* root = nullptr;
    GameObject* pivot = nullptr;
    BarrierOpeningScript* barrier = nullptr;
    BoxCollider* volume = nullptr;
    // A barrier across the z axis at z = 0: a pole 6 m long turning about y at the pivot (x = 3),
    // so opening swings it towards +z, and a volume 10 m deep around it.
    void build(float restAngle, float maxAngel, float minAngel, bool reverse, float speed = 90) {
        root = object("Barrier", {0, 0, 0});
        volume = box(root, {8, 3, 10}, true);
        pivot = object("Pivot", {3, 0.5f, 0}, root);
        pivot->transform().setLocalEulerAngles({0, restAngle, 0});
        GameObject* pole = object("Pole", {-3, 0, 0}, pivot);
        box(pole, {6, 0.4f, 0.4f});
        barrier = root->addComponent<BarrierOpeningScript>();
        barrier->barrierPivot = &pivot->transform();
        barrier->yAxis = true;
        barrier->rotationSpeed = speed;
        barrier->maxAngel = maxAngel;
        barrier->minAngel = minAngel;
        barrier->isReverse = reverse;
    }
    float angle() const { return pivot->transform().localEulerAngles().y; }
    GameObject* bodyTagged(const std::string& tag) {
        GameObject* car = object("Car Root", {0, 0.6f, -20});
        car->setTag(tag);
        GameObject* body = object("Body", {0, 0, 0}, car);
        box(body, {1, 1, 1});
        return body;
    }
};
}  // namespace

TEST_F(BarrierYard, AReversedBarrierOpensDownTo270AndClosesBackTo359) {
    build(359, 270, 359, true);
    Collider* player = bodyTagged("Player")->getComponent<Collider>();
    steps(10);
    EXPECT_NEAR(angle(), 359, 0.01f);  // at rest
    barrier->onTriggerEnter(*player);
    steps(30);  // 1.8 degrees a step: 89 degrees take 50 steps
    EXPECT_NEAR(angle(), 359 - 30 * 1.8f, 0.05f);
    steps(30);
    EXPECT_NEAR(angle(), 270, 1.8f);
    EXPECT_LE(angle(), 270.0f);
    barrier->onTriggerExit(*player);
    steps(60);
    EXPECT_NEAR(angle(), 359, 1.8f);
    EXPECT_GE(angle(), 359.0f);
    steps(60);  // and stays there
    EXPECT_NEAR(angle(), 359, 1.8f);
}

TEST_F(BarrierYard, WhatDoesNotOpenABarrier) {
    struct Case {
        const char* what;
        float rest, maxAngel, minAngel;
        bool reverse;
        const char* tag;
    };
    const Case cases[] = {
        {"a reversed barrier resting at 0 is not above 270", 0, 270, 359, true, "Player"},
        {"a body tagged Car", 0, 90, 0, false, "Car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        build(c.rest, c.maxAngel, c.minAngel, c.reverse);
        barrier->onTriggerEnter(*bodyTagged(c.tag)->getComponent<Collider>());
        steps(60);
        EXPECT_NEAR(angle(), c.rest, 0.01f);
        engine.destroyImmediate(root);
        engine.destroyImmediate(engine.find("Car Root"));
    }
}

TEST_F(BarrierYard, AtRestItNeverMovesEvenOutsideItsLimits) {
    build(120, 90, 0, false);
    steps(50);
    EXPECT_NEAR(angle(), 120, 0.01f);
    EXPECT_EQ(barrier->direction, 0);
}

TEST_F(BarrierYard, LeftQuicklyItTurnsBackFromWhereItGotAndStopsAtZeroWithoutWrapping) {
    build(0, 90, 0, false);
    Collider* player = bodyTagged("Player")->getComponent<Collider>();
    barrier->onTriggerEnter(*player);
    steps(10);  // 18 degrees
    barrier->onTriggerExit(*player);
    EXPECT_EQ(barrier->direction, -1);
    steps(5);
    EXPECT_NEAR(angle(), 9, 0.05f);
    // It passes 0 by less than a step, which the engine reports near 360: it must stop there,
    // not swing on round.
    steps(100);
    float a = angle();
    EXPECT_TRUE(a < 0.01f || a > 360 - 1.8f) << a;
}

TEST_F(BarrierYard, AClosedBarrierBlocksABodyUntilAPlayerOpensIt) {
    build(0, 90, 0, false, 120);
    // Pushed towards the pole with 300 N (it would be 20 m past it after the five seconds): a
    // Car-tagged body stays in front of it, a Player-tagged one opens it and goes through.
    struct Case {
        const char* tag;
        bool passes;
    };
    for (const Case& c : {Case{"Car", false}, Case{"Player", true}}) {
        SCOPED_TRACE(c.tag);
        GameObject* car = object("Runner", {0, 0.6f, -8});
        car->setTag(c.tag);
        box(car, {1.5f, 1, 2});
        auto* rb = car->addComponent<Rigidbody>();
        rb->setMass(100);
        rb->setUseGravity(false);
        for (int i = 0; i < 250; ++i) {
            rb->addForce({0, 0, 300});
            steps(1);
        }
        if (c.passes)
            EXPECT_GT(car->transform().position().z, 2.0f);
        else
            EXPECT_LT(car->transform().position().z, -0.5f);
        engine.destroyImmediate(car);
        steps(100);  // closed again
    }
}

// ---- toll-booth gate

TEST_F(Hazards, TheTollBoothPoleOpensForTheCarAndClosesWhenItHasLeft) {
    GameObject* booth = object("Booth", {0, 0, 0});
    box(booth, {4, 3, 8}, true);
    GameObject* pole = object("Pole", {0, 1, 0}, booth);
    auto* anim = pole->addComponent<Animator>();
    for (const char* s : {game::TicketBooth::kOpen, game::TicketBooth::kClose}) {
        AnimState st;
        st.name = s;
        anim->states.push_back(st);
    }
    auto* gate = booth->addComponent<game::TicketBooth>();
    gate->poll = pole;
    GameObject* car = object("Car", {0, 0, -20});
    car->setTag("Car");
    Collider* carBody = box(object("Body", {0, 0, 0}, car), {1, 1, 1});
    Collider* other = box(object("Van", {5, 0, -20}), {1, 1, 1});
    steps(1);
    EXPECT_TRUE(pole->getComponent<Rigidbody>()->isKinematic());
    gate->onTriggerEnter(*other);
    EXPECT_EQ(anim->currentState(), "");
    gate->onTriggerEnter(*carBody);
    EXPECT_EQ(anim->currentState(), "PollOpen");
    gate->onTriggerExit(*other);
    EXPECT_EQ(anim->currentState(), "PollOpen");
    gate->onTriggerExit(*carBody);
    EXPECT_EQ(anim->currentState(), "PollClose");
}

// ---- rotating hazards

TEST_F(Hazards, HammerFanAndSpinnerTurnByTheirAxesAndSweepABodyAside) {
    struct Case {
        const char* type;
        std::function<void(GameObject*)> add;  // 90 degrees a second
        Vec3 axis;                             // local axis turned about, positive sense
        Vec3 arm;                              // where the arm reaches from the hub
        Vec3 bodyAt;                           // just ahead of the arm's sweep
    };
    const Case cases[] = {
        {"HammerRotation", [](GameObject* o) { o->addComponent<game::HammerRotation>()->speed = 90; }, {1, 0, 0},
         {0, -2, 0}, {0, -2.5f, -1.6f}},
        {"FanRotation", [](GameObject* o) { o->addComponent<game::FanRotation>()->speed = 90; }, {0, 0, -1},
         {2, 0, 0}, {2.5f, -1.6f, 0}},
        {"Spinner",
         [](GameObject* o) {
             auto* s = o->addComponent<game::Spinner>();
             s->rotation_ = {0, 45, 0};
             s->speed = 2;
         },
         {0, 1, 0}, {2, 0, 0}, {2.5f, 0, -1.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        GameObject* hub = object("Hub", {0, 5, 0});
        GameObject* arm = object("Arm", c.arm, hub);
        box(arm, Vec3{0.6f, 0.6f, 0.6f} + Vec3{std::fabs(c.arm.x), std::fabs(c.arm.y), std::fabs(c.arm.z)} * 1.4f);
        c.add(hub);
        Rigidbody* victim = crate("Victim", Vec3{0, 5, 0} + c.bodyAt, 50);
        Vec3 start = victim->transform().position();
        steps(25);  // half a second: 45 degrees
        // The hub turned 45 degrees about its axis.
        Quat expected = Quat::angleAxis(45, c.axis);
        Quat got = hub->transform().localRotation();
        EXPECT_NEAR(std::fabs(expected.x * got.x + expected.y * got.y + expected.z * got.z + expected.w * got.w), 1.0f, 1e-4f);
        // The arm swept the body away through the contact.
        EXPECT_GT((victim->transform().position() - start).length(), 0.5f);
        engine.destroyImmediate(hub);
        engine.destroyImmediate(&victim->gameObject());
    }
}

// ---- pushers

TEST_F(Hazards, TheSideKickBoxPushesTheRootBodyAlongItsRightAndNothingElse) {
    GameObject* kicker = object("Kicker", {0, 0, 0});
    kicker->transform().setLocalEulerAngles({0, 90, 0});  // its right is world -z
    box(kicker, {2, 2, 2}, true);
    auto* k = kicker->addComponent<game::SpingBox>();
    // The body on the root, its one collider on a child.
    GameObject* cart = object("Cart", {10, 0, 0});
    auto* root = cart->addComponent<Rigidbody>();
    root->setMass(2);
    root->setUseGravity(false);
    box(object("Shell", {0, 0, 0}, cart), {0.5f, 0.5f, 0.5f});
    Collider* loose = box(object("Loose", {10, 5, 0}), {1, 1, 1});
    steps(1);
    k->onTriggerEnter(*loose);  // no body anywhere: nothing, no crash
    cart->transform().setPosition({0, 0, 0});
    steps(1);  // it enters; the kick acts in the next step
    steps(1);
    // 80 N on 2 kg for 0.02 s: 0.8 m/s towards -z.
    EXPECT_NEAR(root->velocity().z, -0.8f, 0.02f);
    EXPECT_NEAR(root->velocity().x, 0.0f, 1e-3f);
}

TEST_F(Hazards, TheThrusterPushesAlongItsOwnUp) {
    Rigidbody* rb = crate("Ball", {0, 10, 0}, 1);
    rb->gameObject().transform().setLocalEulerAngles({0, 0, -90});  // up is world +x
    auto* b = rb->gameObject().addComponent<game::Ballz>();
    b->thrust = 5;
    steps(1);
    EXPECT_EQ(b->rb.get(), rb);
    steps(50);
    EXPECT_NEAR(rb->velocity().x, 5.0f, 0.15f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-3f);
}

TEST_F(Hazards, AThrusterWithoutABodySaysSo) {
    expectError("Ballz on 'Ball' has no rigid body to push");
    object("Ball", {0, 0, 0})->addComponent<game::Ballz>()->thrust = 5;
    steps(2);
}

// ---- in the shipped levels, as a player meets them

namespace {
struct HazardLevels : ::testing::Test, LevelPlay {
    // Drives the bound car ahead with the accelerator held, returning the highest point reached.
    float drive(int frameCount) {
        float highest = -1e9f;
        key("w", true);
        for (int i = 0; i < frameCount; ++i) {
            frames(1);
            highest = std::max(highest, car()->transform().position().y);
        }
        key("w", false);
        return highest;
    }
};
}  // namespace

TEST_F(HazardLevels, ACarDrivenOntoTheSpringPadOfTheTrickLevelIsThrownUp) {
    ASSERT_TRUE(open("Level 11", 0));
    frames(60);
    ASSERT_NE(car(), nullptr);
    GameObject* pad = engine.find("Spring Pad/Pad");
    ASSERT_NE(pad, nullptr);
    // Before the pad: driving the same stretch of flat ground beside it the car stays low.
    place({-15, 0.8f, 4}, 0);
    frames(30);
    float flat = drive(150);
    EXPECT_LT(flat, 1.5f);
    // Over the pad it is lifted and flies (the pad rises every few seconds; drive across it
    // until it does).
    float highest = 0;
    for (int attempt = 0; attempt < 6 && highest < 2.5f; ++attempt) {
        place({-7, 0.8f, 14}, 0);
        frames(10);
        highest = std::max(highest, drive(40));
    }
    EXPECT_GT(highest, 2.5f);
}

TEST_F(HazardLevels, TheTollBoothOpensForTheCarDrivingUpToIt) {
    ASSERT_TRUE(open("Level 11", 0));
    frames(60);
    place({8, 0.8f, 0}, 0);
    frames(30);
    Animator* pole = engine.find("Toll Booth/Pole")->getComponent<Animator>();
    EXPECT_EQ(pole->currentState(), "");
    drive(150);
    EXPECT_GT(car()->transform().position().z, 17.0f);  // past the pole at z = 14
    frames(120);
    EXPECT_EQ(pole->currentState(), "PollClose");
}
