// The hit targets, rings and contact helpers of the level scenes, each reported to by the car.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/physics/rigidbody.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/level/kit.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/contact_helpers.hpp"
#include "game/objects/hit_scoring.hpp"
#include "game/objects/pickups.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Plays the real level scenes but reports each contact straight to the physics world, so no test
// depends on driving the car into its target. What a contact did is then read from the level
// controller's counters and from the target's tag, colliders and active state.
struct Scoring : ::testing::Test, LevelPlay {
    ManagingLevel* level() { return kit::findLevelController<ManagingLevel>().get(); }
    // The search covers the car's children too, so the collider need not sit on the car object
    // itself.
    Collider* carCollider() { return car()->gameObject().getComponentInChildren<Collider>(); }
    // ASSERT macros return from the function they stand in, which is why this helper returns void;
    // a failure here ends the helper but not the test that called it. Two frames run before the
    // car is looked for.
    void start(const std::string& scene) {
        ASSERT_TRUE(open(scene));
        frames(2);
        ASSERT_NE(car(), nullptr);
    }
    // The moving body's collider goes first and the target's second. The target's may sit on a
    // child, while the contact point is the position of the target object itself.
    void hit(GameObject* target) {
        PhysicsWorld::current().reportCollision(*carCollider(), *target->getComponentInChildren<Collider>(), target->transform().position(), {0, 0, 10});
    }
    // The same contact with a chosen body in place of the car, for checking who is allowed to
    // score.
    void hitWith(Collider& body, GameObject* target) {
        PhysicsWorld::current().reportCollision(body, *target->getComponentInChildren<Collider>(), target->transform().position(), {0, 0, 10});
    }
    void enter(Collider& trigger) { PhysicsWorld::current().reportTriggerEnter(*carCollider(), trigger); }
    // An object with a collider but no link to the car.
    Collider* prop() { return engine.createObject("Crate")->addComponent<BoxCollider>(); }
};

}  // namespace

// The PickUp tag marks the one board that can score now. A hit on it counts, takes the tag off and
// gives it to the next board in the list, so a second hit on the same board finds no tag.
TEST_F(Scoring, SignBoardsCountOnceInCourseOrderAndTheLastPassesTheTagToNobody) {
    start("Level 12");
    ManagingLevel* m = level();
    ASSERT_EQ(m->SignBoads.size(), 10u);
    EXPECT_EQ(m->SignBoads[0]->tag(), "PickUp");  // the board named "0"
    EXPECT_NE(m->SignBoads[1]->tag(), "PickUp");
    hitWith(*prop(), m->SignBoads[0].get());      // not the car
    EXPECT_EQ(m->hittingobjects, 0);
    hit(m->SignBoads[0].get());
    hit(m->SignBoads[0].get());  // again: nothing
    EXPECT_EQ(m->hittingobjects, 1);
    EXPECT_EQ(m->hittingObjectText->text(), "1");
    EXPECT_EQ(m->SignBoads[0]->tag(), "Untagged");
    EXPECT_FALSE(m->SignBoads[0]->child(0)->activeSelf());  // its marker
    EXPECT_EQ(m->SignBoads[1]->tag(), "PickUp");
    // Board 0 is already taken, so nine more hits bring the count to 10. Each hit tags the
    // following board, which is why the loop has to run in list order.
    for (int i = 1; i < 10; ++i) hit(m->SignBoads[static_cast<size_t>(i)].get());
    EXPECT_EQ(m->hittingobjects, 10);
    m->NextPickup();  // index 10: past the end, nothing
    EXPECT_TRUE(m->completed());
}

// The same passing of the tag as with the sign boards, on a list of 30 whose length is also the
// level's total.
TEST_F(Scoring, RoadLightsPassTheTagAlongTheirList) {
    start("Level 13");
    ManagingLevel* m = level();
    ASSERT_EQ(m->Lights.size(), 30u);
    EXPECT_EQ(m->Lights[0]->tag(), "PickUp");
    hit(m->Lights[0].get());
    // The first hit moved the tag to light 1, so this one adds nothing.
    hit(m->Lights[0].get());
    EXPECT_EQ(m->hittingobjects, 1);
    EXPECT_EQ(m->Lights[1]->tag(), "PickUp");
    EXPECT_EQ(m->Lights[0]->tag(), "Untagged");
    EXPECT_EQ(m->totalObj, 30);
}

TEST_F(Scoring, AHelicopterCountsOnceThroughEitherOfItsBoxes) {
    start("Level 14");
    ManagingLevel* m = level();
    GameObject* heli = engine.find("Helicopters/Helicopter 3");
    auto* h = heli->getComponent<helicoptorScoring>();
    EXPECT_EQ(heli->tag(), "PickUp");  // every helicopter is a target at once
    // The two boxes sit on objects of their own, which the scoring component refers to, so either
    // one can report the car.
    auto* cabin = h->BoxCollider_1->getComponent<BoxCollider>();
    auto* tail = h->BoxCollider_2->getComponent<BoxCollider>();
    // A prop in the cabin must neither score nor use up the target: the car still counts
    // afterwards.
    PhysicsWorld::current().reportTriggerEnter(*prop(), *cabin);
    EXPECT_EQ(m->hittingobjects, 0);
    // The tail scores and switches both boxes off, so the cabin report that follows leaves the
    // count at 1.
    enter(*tail);
    enter(*cabin);
    EXPECT_EQ(m->hittingobjects, 1);
    EXPECT_FALSE(cabin->enabled());
    EXPECT_FALSE(tail->enabled());
    EXPECT_EQ(heli->tag(), "Untagged");
}

TEST_F(Scoring, AContainerPatchCountsOnceBySwitchingItsColliderOff) {
    start("Level 11");
    ManagingLevel* m = level();
    Collider* patch = m->breakingObject[2]->child(0)->getComponent<Collider>();
    enter(*patch);
    EXPECT_FALSE(patch->enabled());
    // The report is made by hand although the collider is already off, to show that a late one
    // does not raise the count to 2.
    enter(*patch);
    EXPECT_EQ(m->hittingobjects, 1);
    EXPECT_EQ(m->breakingObject[2]->child(0)->tag(), "Untagged");
}

TEST_F(Scoring, StuntLevelRingsCountOnlyInTheirOrder) {
    start("Level 2");
    ManagingLevel* m = level();
    // A ring is a parent such as "Stunt Ring 3" with a child named "3". The child carries the tag,
    // the sound and the trigger.
    auto ring = [&](int i) { return engine.find("Stunt Ring " + std::to_string(i) + "/" + std::to_string(i)); };
    // The parent is kept as well because it is the object that goes inactive when its ring is
    // taken.
    GameObject* first = engine.find("Stunt Ring 0");
    EXPECT_EQ(ring(0)->tag(), "PickUp");
    EXPECT_TRUE(ring(0)->getComponent<AudioSource>()->mute);  // the first ring is silent
    enter(*ring(1)->getComponent<Collider>());  // out of order: the sound only
    EXPECT_EQ(m->collectedRings, 0);
    EXPECT_TRUE(ring(1)->activeInHierarchy());
    PhysicsWorld::current().reportTriggerEnter(*prop(), *ring(0)->getComponent<Collider>());  // rings test nobody
    EXPECT_EQ(m->collectedRings, 1);
    EXPECT_FALSE(first->activeSelf());
    // The same ring that was ignored before now counts, because taking ring 0 made it the next in
    // order.
    enter(*ring(1)->getComponent<Collider>());
    EXPECT_EQ(m->collectedRings, 2);
    EXPECT_EQ(m->ringCalculatorText->text(), "2");
    EXPECT_EQ(m->hittingobjects, 0);  // rings are not the level's task
}

TEST(CarKinds, EachTrafficLevelCountsItsKinds) {
    // countsIn is static and needs no scene, so the table pairs a build index with an object name
    // directly. The name's ending matters: at 22 "CopCar(Clone)" counts and "CopCar" does not,
    // while at 21 a doubled "(Clone)" is still accepted. At 23 two kinds count, the pickup truck
    // and the saloon.
    struct Case {
        int build;
        const char* name;
        bool counts;
    } cases[] = {
        {19, "Taxi Traffic(Clone)", true},          {19, "Saloon Traffic(Clone)", false},
        {20, "JunkCar_A Traffic(Clone)", true},     {21, "Saloon Traffic(Clone)(Clone)", true},
        {22, "CopCar(Clone)", true},                {22, "CopCar", false},
        {23, "PickUP_Truck Traffic(Clone)", true},  {23, "Saloon Traffic(Clone)", true},
        {23, "Taxi Traffic(Clone)", false},         {24, "SUV Traffic(Clone)", true},
        {24, "Taxi Traffic(Clone)", false},         {15, "Taxi Traffic(Clone)", true},
        {25, "Saloon Traffic(Clone)", false},       {26, "Saloon Traffic(Clone)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CarScores::countsIn(c.build, c.name), c.counts) << c.build << " " << c.name;
}

namespace {
// A trick traffic level in code: the controller, one taxi of the kind and one of another kind.
struct Traffic : ::testing::Test, GameFixture {
    // Filled in once the scene is open; the objects belong to the scene, so a pointer is good only
    // while its object lives.
    GameObject *taxi = nullptr, *saloon = nullptr, *player = nullptr;
    Collider* playerBox = nullptr;
    Traffic() {
        buildList({code(19, "Level 15", [](Scene& s) {
            GameObject* lm = s.createObject("LevelManager");
            lm->setTag("LevelManager");
            lm->addComponent<ManagingLevel>();
            s.createObject("LevelComplete PopUp");
            // At build index 19 the taxi is the kind that counts and the saloon is not, as the
            // table above has it. Both start with the same components, so only the name sets them
            // apart.
            for (const char* n : {"Taxi Traffic(Clone)", "Saloon Traffic(Clone)"}) {
                GameObject* c = s.createObject(n);
                c->addComponent<BoxCollider>();
                c->addComponent<CarScores>();
            }
            GameObject* p = s.createObject("Player Car");
            p->setTag("Car");
            // The collider is on a child while the Car tag is on its parent, so a contact is
            // reported for an object that has no Car tag itself.
            s.createObject("Body", p)->addComponent<BoxCollider>();
        })});
        // This small scene leaves out the menu and the countdown. The errors that follow from this
        // are announced before open(), which is when they may be logged.
        expectError("ManagingLevel: the scene has no VehicleMenu");
        expectError("ManagingLevel: trick level without a countdown");
        open(19);
        taxi = engine.find("Taxi Traffic(Clone)");
        saloon = engine.find("Saloon Traffic(Clone)");
        player = engine.find("Player Car");
        playerBox = engine.find("Player Car/Body")->getComponent<Collider>();
    }
    ManagingLevel* level() { return engine.find("LevelManager")->getComponent<ManagingLevel>(); }
    void hit(GameObject* car) {
        PhysicsWorld::current().reportCollision(*playerBox, *car->getComponent<Collider>(), car->transform().position(), {});
    }
    // Nothing moves the taxi from where it was created, so x serves as the player's distance from
    // it.
    void movePlayer(float x) { player->transform().setPosition({x, 0, 0}); }
};
}  // namespace

TEST_F(Traffic, OnlyTheLevelsKindCountsAndACarHitAgainAfterLeavingIsReportedOnce) {
    // The component on a car of the wrong kind is gone only after a frame has run.
    frames(1);
    EXPECT_EQ(saloon->getComponent<CarScores>(), nullptr);  // removed: not this level's kind
    auto* score = taxi->getComponent<CarScores>();
    ASSERT_NE(score, nullptr);
    hit(saloon);
    EXPECT_EQ(level()->hittingobjects, 0);

    hit(taxi);
    EXPECT_EQ(level()->hittingobjects, 1);
    // A counted hit starts a watch on the player's distance. The limit is 10 units: 8 stays
    // inside, and 10.5 is outside.
    EXPECT_TRUE(score->watching());
    movePlayer(8);  // pushed along, never 10 units away
    frames(3);
    hit(taxi);
    frames(1);
    // The flag is static, so all cars share it. It stays down here because the player has not been
    // away since the first hit.
    EXPECT_FALSE(CarScores::_isCarCollided);
    EXPECT_EQ(level()->AlreadyHit, nullptr);  // (no HUD in this scene: the flag is what matters)
    movePlayer(10.5f);  // away
    frames(2);
    EXPECT_TRUE(score->outsideRandius);
    // No frame runs between this move and the hit, so outsideRandius still holds what the watch
    // found at 10.5.
    movePlayer(2);
    hit(taxi);
    EXPECT_TRUE(CarScores::_isCarCollided);
    EXPECT_EQ(level()->hittingobjects, 1);  // never counts again
    frames(1);
    EXPECT_FALSE(CarScores::_isCarCollided);  // the controller showed and lowered it
}

TEST_F(Traffic, TheWatchEndsWithItsCarAndARecycledCarIsANewTarget) {
    frames(1);
    auto* score = taxi->getComponent<CarScores>();
    hit(taxi);
    ASSERT_TRUE(score->watching());
    taxi->setActive(false);  // the traffic spawner recycles it
    // Checked without a frame in between: switching the car off ends the watch at once.
    EXPECT_FALSE(score->watching());
    taxi->setActive(true);
    hit(taxi);
    // Coming back makes the car a fresh target, so the same object scores a second time.
    EXPECT_EQ(level()->hittingobjects, 2);
    EXPECT_TRUE(score->watching());
    // From here player and playerBox point at destroyed objects, so hit() and movePlayer() must
    // not be called again in this test.
    engine.destroyImmediate(player);  // the player's car goes: the watch ends too
    frames(2);
    EXPECT_FALSE(score->watching());
}

TEST_F(Traffic, DestroyAfterCollisionKeepsItsFirstTimeAndCarSurfaceFreezesBodies) {
    GameObject* crate = engine.createObject("Crate");
    crate->addComponent<BoxCollider>();
    auto* d = crate->addComponent<DestroyObjafterCollision>();
    // Times from the first hit: the second comes at 0.5, the crate is still there at 0.95 and gone
    // by 1.05. Had the second hit restarted the wait, it would have lasted until 1.5.
    d->destroyAfter = 1;
    frames(1);
    hit(crate);
    seconds(0.5);
    hit(crate);  // does not move the time
    seconds(0.45);
    EXPECT_NE(engine.find("Crate"), nullptr);
    seconds(0.1);
    EXPECT_EQ(engine.find("Crate"), nullptr);

    GameObject* surface = engine.createObject("Surface");
    auto* floor = surface->addComponent<BoxCollider>();
    surface->addComponent<CarSurface>();
    GameObject* box = engine.createObject("Falling");
    auto* boxCollider = box->addComponent<BoxCollider>();
    auto* body = box->addComponent<Rigidbody>();
    GameObject* staticProp = engine.createObject("Static");
    auto* staticCollider = staticProp->addComponent<BoxCollider>();
    frames(1);
    PhysicsWorld::current().reportCollision(*boxCollider, *floor, {}, {});
    PhysicsWorld::current().reportCollision(*staticCollider, *floor, {}, {});  // no body: unchanged
    // The falling box had a Rigidbody to freeze; the report for the static one only has to pass
    // without trouble.
    EXPECT_TRUE(body->isKinematic());
}

namespace {
// A ring course of five rings in code, at a build index whose progress fits the career.
struct Course : ::testing::Test, GameFixture {
    // Builds the scene around one inactive ring whose child has the trigger, the renderer and the
    // PickUp. The controller is given that ring and five positions, and its ringsobject list ends
    // up with one ring for each position.
    Course() {
        buildList({code(12, "Ring Course", [](Scene& s) {
            GameObject* tmpl = s.createObject("Ring");
            tmpl->setActive(false);
            GameObject* child = s.createObject("Hoop", tmpl);
            child->addComponent<BoxCollider>()->setTrigger(true);
            child->addComponent<MeshRenderer>();
            child->addComponent<PickUp>();
            GameObject* lm = s.createObject("LevelManager");
            lm->setTag("LevelManager");
            auto* c = lm->addComponent<LevelManager>();
            c->ring = tmpl;
            // The first two positions differ only in z, so ring 0 facing ring 1 means a forward
            // vector of (0, 0, 1).
            c->ringPosition = {{0, 1, 10}, {0, 1, 30}, {10, 1, 50}, {20, 1, 70}, {20, 1, 90}};
            GameObject* pop = s.createObject("LevelComplete PopUp");
            // The win panel is child 0. All four start inactive, so a panel that shows was
            // switched on by the controller.
            for (int i = 0; i < 4; ++i) s.createObject("Panel", pop)->setActive(false);
            GameObject* p = s.createObject("Player Car");
            p->setTag("Car");
            s.createObject("Body", p)->addComponent<BoxCollider>();
        })});
        expectError("LevelManager: the scene has no VehicleMenu");
        open(12);
    }
    LevelManager* course() { return engine.find("LevelManager")->getComponent<LevelManager>(); }
    // i must be within ringsobject. The collider is on the ring's child, as in the template.
    Collider* ring(int i) { return course()->ringsobject[static_cast<size_t>(i)]->child(0)->getComponent<Collider>(); }
    void enter(int i) {
        PhysicsWorld::current().reportTriggerEnter(*engine.find("Player Car/Body")->getComponent<Collider>(), *ring(i));
    }
    Color tint(int i) { return course()->ringsobject[static_cast<size_t>(i)]->child(0)->getComponent<MeshRenderer>()->color; }
};
}  // namespace

TEST_F(Course, RingsAreTakenInOrderTintedInTurnAndPaidAfterFiveSeconds) {
    LevelManager* c = course();
    ASSERT_EQ(c->ringsobject.size(), 5u);
    EXPECT_EQ(c->ringsobject[3]->child(0)->name(), "3");
    // Ring 0 faces ring 1 on the level.
    EXPECT_NEAR(c->ringsobject[0]->transform().forward().z, 1.0f, 1e-3f);
    EXPECT_EQ(c->ringsobject[0]->child(0)->tag(), "PickUp");
    // Progress starts below the 10 this course is worth, so finishing has something to raise.
    Prefs::setInt("LevelComplete", 3);
    enter(2);  // out of order
    EXPECT_EQ(c->collectedRings, 0);
    for (int i = 0; i < 5; ++i) {
        enter(i);
        EXPECT_EQ(c->collectedRings, i + 1);
        // The last ring has no successor to tag or tint.
        if (i < 4) {
            EXPECT_EQ(c->ringsobject[static_cast<size_t>(i + 1)]->tag(), "PickUp");
            EXPECT_NEAR(tint(i + 1).g, 1.0f, 1e-6f);
            // 0.48235294 is 123 / 255.
            EXPECT_NEAR(tint(i + 1).r, 0.48235294f, 1e-6f);
        }
    }
    EXPECT_TRUE(c->completed());
    EXPECT_EQ(Prefs::getInt("LevelComplete", 1), 10);  // build index 12 minus 2
    GameObject* win = engine.find("LevelComplete PopUp")->child(0);
    // 4.9 seconds is just short of the delay, and the 0.2 that follow bring it to 5.1. Coins and
    // panel are checked on both sides, so neither may come early.
    seconds(4.9);
    EXPECT_FALSE(win->activeSelf());
    EXPECT_EQ(Prefs::getInt("Coins", 0), 0);
    seconds(0.2);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_EQ(Prefs::getInt("Coins", 0), 5000);
    // Game time stands still once the panel is up.
    EXPECT_EQ(Time::timeScale(), 0.0f);
}
