// The guidance HUD of the level scenes: the arrows that follow the "PickUp" tag, the speedometer,
// the task and tip texts, and the speed traps judged by the speedometer.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/transform.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/mesh_renderer.hpp"
#include "engine/ui/text.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/directional_arrow.hpp"
#include "game/objects/level_info_texts.hpp"
#include "game/objects/speed_captured.hpp"
#include "game/vehicles/speedometer_handler.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// How well `arrow` points at `target`: the cosine of the angle between them.
float aim(const Transform& arrow, const Transform& target) {
    // Only the offset to the target is scaled to length 1 in the return below, so the result is a
    // true cosine as long as forward() is a unit vector. The two positions must differ: equal ones
    // give a length of 0 and a division by it.
    Vec3 to = target.position() - arrow.position();
    return eng::dot(arrow.forward(), to * (1.0f / to.length()));
}

// Fixture for tests that run in the level scenes. Its helpers look objects up anew at each call
// instead of storing them, so they stay valid in tests that open a scene several times in a loop.
struct Guidance : ::testing::Test, LevelPlay {
    ManagingLevel* level() { return kit::findLevelController<ManagingLevel>().get(); }
    Collider* carCollider() { return car()->gameObject().getComponent<Collider>(); }
    // Opens a level and runs two frames before it checks for the car. A failed ASSERT in a helper
    // ends only the helper, so the calling test carries on and checks the pointers it needs
    // itself.
    void start(const std::string& scene) {
        ASSERT_TRUE(open(scene));
        frames(2);
        ASSERT_NE(car(), nullptr);
    }
    DirectionalArrowScript* arrow() { return findObjectOfType<DirectionalArrowScript>(); }
    // Finds a trap by name, inactive ones included, because a passed trap is switched off. The
    // parent check matters since the names are bare digits: the test that creates its own trap "8"
    // at the scene's root must not have it mistaken for one of the level's.
    SpeedCaptured* trap(const std::string& name) {
        for (SpeedCaptured* t : engine.findObjectsOfType<SpeedCaptured>(true))
            if (t->gameObject().name() == name && t->gameObject().parent() && t->gameObject().parent()->name() == "Speed Traps") return t;
        return nullptr;
    }
    // Reports the entry straight to the physics world, so a test can judge a pass without driving.
    // The car's collider goes first and the trap's second.
    void pass(SpeedCaptured& t) { PhysicsWorld::current().reportTriggerEnter(*carCollider(), *t.gameObject().getComponent<Collider>()); }
    GameObject* hud(const std::string& name) {
        GameObject* h = engine.find("Level Base/Guidance HUD");
        return h ? h->findChild(name) : nullptr;
    }
    // The name has to exist under the HUD and carry a Text: the result of hud(), which can be
    // null, is dereferenced at once.
    std::string hudText(const std::string& name) { return hud(name)->getComponent<ui::Text>()->text(); }
};

// A small scene of our own: a controller, targets and one arrow at the origin.
struct ArrowYard : ::testing::Test, GameFixture {
    GameObject* a = nullptr;
    GameObject* b = nullptr;
    GameObject* arrowObject = nullptr;
    // Opens a one-scene list under the given build index, which is what decides whether the arrow
    // shows. A is created first and stands 10 from the arrow, B stands 20 away, so A is both first
    // and nearest. The three pointers are set again each time the scene is built.
    void openAt(int buildIndex, bool newArrow) {
        buildList({code(buildIndex, "Yard", [this, newArrow](Scene& s) {
            s.createObject("Controller")->setTag("LevelManager");
            a = s.createObject("A");
            a->setTag("PickUp");
            a->transform().setPosition({10, 0, 0});
            b = s.createObject("B");
            b->setTag("PickUp");
            b->transform().setPosition({0, 0, 20});
            arrowObject = s.createObject("Arrow");
            s.createObject("Mesh", arrowObject)->addComponent<MeshRenderer>();
            if (newArrow) arrowObject->addComponent<NewDirectionalArrow>()->damping = 1000;
            else arrowObject->addComponent<DirectionalArrowScript>()->damping = 1000;  // turns at once
        })});
        open(buildIndex);
    }
    // Reads child 0 of the arrow, the "Mesh" object made in openAt, so that object has to stay the
    // arrow's first child.
    bool meshShown() { return arrowObject->child(0)->getComponent<MeshRenderer>()->enabled(); }
};

}  // namespace

// Walks the course board by board: a reported hit on the current board should hand the "PickUp"
// tag to the next, and the arrow should take the new target and turn to it.
TEST_F(Guidance, TheArrowFollowsTheTagAlongTheSignBoardCourse) {
    start("Level 12");
    ManagingLevel* m = level();
    DirectionalArrowScript* arr = arrow();
    ASSERT_NE(arr, nullptr);
    frames(60);
    ASSERT_EQ(arr->Target.get(), &m->SignBoads[0]->transform());
    EXPECT_GT(aim(arr->transform(), m->SignBoads[0]->transform()), 0.99f);
    for (size_t i = 0; i < 10; ++i) {
        // The collider is searched for among the board's children too. Reporting the contact by
        // hand spares the test from driving the car to ten boards.
        PhysicsWorld::current().reportCollision(*carCollider(), *m->SignBoads[i]->getComponentInChildren<Collider>(),
                                                m->SignBoads[i]->transform().position(), {0, 0, 10});
        // A second's worth of frames at 60 a second, so that the arrow has time to swing round:
        // the aim check below allows only about 8 degrees of error (cosine 0.99).
        frames(60);
        const size_t expected = i < 9 ? i + 1 : 9;  // after the last board the arrow keeps it
        ASSERT_EQ(arr->Target.get(), &m->SignBoads[expected]->transform()) << "after board " << i;
        EXPECT_GT(aim(arr->transform(), m->SignBoads[expected]->transform()), 0.99f) << "after board " << i;
    }
}

TEST_F(Guidance, CareerAndContainerLevelsTagTheirTargetsForTheArrow) {
    for (const char* scene : {"Level 1", "Level 10", "Level 11"}) {
        start(scene);
        GameObject* target = findWithTag("PickUp");
        ASSERT_NE(target, nullptr) << scene;
        frames(60);
        EXPECT_EQ(arrow()->Target.get(), &target->transform()) << scene;
        EXPECT_TRUE(arrow()->gameObject().child(0)->getComponent<MeshRenderer>()->enabled()) << scene;
    }
}

TEST_F(ArrowYard, HiddenFromBuildIndex19OnButStillTurningAndKeepingItsLastTarget) {
    // 18 and 19 sit on either side of the limit at which the mesh is hidden; 26 shows that it
    // stays hidden further on.
    for (auto [index, shown] : {std::pair{18, true}, std::pair{19, false}, std::pair{26, false}}) {
        openAt(index, false);
        frames(1);
        EXPECT_EQ(meshShown(), shown) << index;
        EXPECT_GT(aim(arrowObject->transform(), a->transform()), 0.999f) << index;  // the first tagged in order
        a->setTag("Untagged");
        frames(1);
        EXPECT_GT(aim(arrowObject->transform(), b->transform()), 0.999f) << index;
        b->setTag("Untagged");  // nothing tagged: B stays the target, wherever it goes
        // B moves from straight ahead on +z to -x, a quarter turn as seen from the arrow. Aiming
        // at it again proves that the arrow follows the kept transform and not a remembered
        // position.
        b->transform().setPosition({-10, 0, 0});
        frames(1);
        EXPECT_GT(aim(arrowObject->transform(), b->transform()), 0.999f) << index;
    }
    // The last pass ran with index 26 and left the mesh hidden, so this call has something to
    // switch back on.
    arrowObject->getComponent<DirectionalArrowScript>()->CheckOnStatus(true);
    EXPECT_TRUE(meshShown());
}

TEST_F(ArrowYard, TheAlternativeArrowChangesTargetOnlyOnANewClosestApproach) {
    openAt(15, true);
    auto* arr = arrowObject->getComponent<NewDirectionalArrow>();
    ASSERT_EQ(arr->targets.size(), 2u);
    EXPECT_EQ(arr->Target.get(), &a->transform());
    // A is 10 away and B 20, so the smallest distance seen at the start is A's.
    EXPECT_FLOAT_EQ(arr->minDistance, 10);
    a->setTag("Untagged");
    frames(5);  // no closer than before: the target stays A although B carries the tag
    EXPECT_EQ(arr->Target.get(), &a->transform());
    // B is at z = 20, so the distance is 20 - 12 = 8, below the stored 10. With A untagged and
    // about 15.6 away, B is the one that sets the new minimum.
    arrowObject->transform().setPosition({0, 0, 12});  // 8 from B: closest ever
    frames(1);
    EXPECT_EQ(arr->Target.get(), &b->transform());
    EXPECT_FLOAT_EQ(arr->minDistance, 8);
}

// The cap looks at the unrounded reading: 60 * 4 = 240 becomes 235, while 59.9 * 4 = 239.6 stays
// below it and is then rounded to 240. Halves go to the even number: 235.5 gives 236, 234.5 gives
// 234, 2.5 gives 2 and 3.5 gives 4.
TEST(Speedometer, ReadingIsFourTimesTheCarSpeedWith240AndMoreShownAs235) {
    struct Case {
        float carSpeed;
        const char* label;
    };
    for (const Case& c : {Case{0, "0  KM/H"}, Case{50, "200  KM/H"}, Case{60, "235  KM/H"}, Case{75, "235  KM/H"},
                          Case{59.9f, "240  KM/H"}, Case{58.875f, "236  KM/H"}, Case{58.625f, "234  KM/H"},
                          Case{0.625f, "2  KM/H"}, Case{0.875f, "4  KM/H"}})
        EXPECT_EQ(speedometerHandler::label(speedometerHandler::reading(c.carSpeed)), c.label) << c.carSpeed;
}

TEST_F(Guidance, TheSpeedometerReadsTheRealCarAndKeepsItsValueWithoutOne) {
    start("Level 1");
    auto* sp = findObjectOfType<speedometerHandler>();
    ASSERT_NE(sp, nullptr);
    // 70 * 4 = 280, past the cap, so the reading is 235.
    car()->body()->setVelocity({0, 0, 70});
    frames(1);
    EXPECT_EQ(sp->speed, 235);
    EXPECT_EQ(sp->speedText->text(), "235  KM/H");
    menu()->isCarSpawn = false;  // no car bound: the last value stays
    // A stopped car would read 0, so a text that still says 235 shows that the car is no longer
    // being read.
    car()->body()->setVelocity({});
    frames(3);
    EXPECT_EQ(sp->speedText->text(), "235  KM/H");
    sp->speedText->setText("stale");
    frames(1);
    EXPECT_EQ(sp->speedText->text(), "235  KM/H") << "written elsewhere, shown again";
    // 12.2 tells the two formats apart: start() rounds it up to 13, where label() would round it
    // to 12 and put two spaces before the unit.
    sp->speed = 12.2f;
    sp->start();  // the first text rounds up and has no gap
    EXPECT_EQ(sp->speedText->text(), "13KM/H");
}

// The strings are compared to the letter, including the outer spaces, the doubled space at 13 and
// 26 and the spelling, so a tidied text fails here.
TEST(TaskTexts, EachBuildIndexStatesItsTaskExactly) {
    const std::vector<std::pair<int, const char*>> table = {
        {5, " COLLECT 3 DIAMONDS "},       {6, " COLLECT 5 DIAMONDS "},
        {7, " Pick 7 DIAMONDS "},          {8, " Pick 10 DIAMONDS "},
        {9, " Pick 12 DIAMONDS "},         {10, " COLLECT 15 DIAMONDS "},
        {11, " COLLECT 17 DIAMONDS "},     {12, " COLLECT 20 DIAMONDS "},
        {13, " COLLECT 22 DIAMONDS  "},    {14, " COLLECT 25 DIAMONDS "},
        {15, " HIT 10 CONTAINER PATCHES "}, {16, " HIT 10 SIGN-BOADS "},
        {17, " HIT 30 SIDE-ROAD-LIGHTS "}, {18, " COLLIDE WITH 10 HELICOPTERS "},
        {19, " HIT ANY 10 TAXI "},         {20, " HIT 10 OLD VEHICLES "},
        {21, " HIT ANY 15 SALOON CARS "},  {22, " HIT 17 COP CARS "},
        {23, " HIT 10 PICK-UPS AND 10 SALOON CARS "}, {24, " HIT 25 GRAY CARS "},
        {26, " ENJOY FREE MODE  "},
    };
    for (auto [index, text] : table) EXPECT_EQ(LevelInfoPanelTextMgt::taskText(index), std::string(text)) << index;
    // These indices must give an empty result. 25 is a gap inside the range, so checking the
    // lowest and highest index alone would not be enough.
    for (int index : {-1, 0, 4, 25, 27, 100}) EXPECT_FALSE(LevelInfoPanelTextMgt::taskText(index)) << index;
}

TEST_F(ArrowYard, TheTaskPanelWritesItsTaskWhenItOpensAndLeavesOtherScenesAlone) {
    for (auto [index, expected] : {std::pair{14, " COLLECT 25 DIAMONDS "}, std::pair{4, "as the scene set it"},
                                   std::pair{27, "as the scene set it"}}) {
        GameObject* panel = nullptr;
        buildList({code(index, "Panel", [&panel](Scene& s) {
            panel = s.createObject("Panel");
            // The panel is switched off before the component is added, so that LevelInfoText is
            // already set when the panel first opens.
            panel->setActive(false);
            auto* t = s.createObject("Text", panel)->addComponent<ui::Text>();
            t->setText("as the scene set it");
            panel->addComponent<LevelInfoPanelTextMgt>()->LevelInfoText = t;
        })});
        open(index);
        // Stopping time gives OKforInfo a scale to bring back to 1. No frame runs between opening
        // the panel and reading its text, so the text has to be written during the activation
        // itself.
        Time::setTimeScale(0);
        panel->setActive(true);
        EXPECT_EQ(panel->child(0)->getComponent<ui::Text>()->text(), expected) << index;
        panel->getComponent<LevelInfoPanelTextMgt>()->OKforInfo();
        EXPECT_FALSE(panel->activeSelf());
        EXPECT_EQ(Time::timeScale(), 1);
    }
}

TEST_F(Guidance, TheDriftSceneStatesTheTargetOfTheChosenSubLevel) {
    // The last argument selects sub-level 2, whose record is the one given the target of 1500
    // below.
    ASSERT_TRUE(open("Level 21", 0, 2));
    frames(2);
    auto* drift = findObjectOfType<LevelsManagement>();
    ASSERT_NE(drift, nullptr);
    ASSERT_GT(drift->levelData.size(), 2u);
    drift->levelData[2].levelTarget = 1500;
    auto* mgt = findObjectOfType<LevelInfoPanelTextMgt>(true);
    // Switching the panel off and on makes it write its text again, now with the changed target.
    mgt->gameObject().setActive(false);
    mgt->gameObject().setActive(true);
    EXPECT_EQ(mgt->LevelInfoText->text(), "HEY DRIVER! YOUR DRIFT TARGET IS 1500");
    EXPECT_EQ(mgt->_levelsManagement.get(), drift);
    // A stored sub-level past the records: the text stays, with a warning, and nothing is read.
    log::Capture logged;
    // The record count is the first index past the end, the smallest value that must be refused.
    Prefs::setInt("missionSelect", static_cast<int>(drift->levelData.size()));
    mgt->LevelInfoText->setText("kept");
    mgt->gameObject().setActive(false);
    mgt->gameObject().setActive(true);
    EXPECT_EQ(mgt->LevelInfoText->text(), "kept");
    EXPECT_TRUE(logged.contains("no drift record"));
}

TEST_F(Guidance, TheTipPanelShowsEachOfTheFourTipsOverManyOpenings) {
    start("Level 1");
    auto* tips = findObjectOfType<LevelInfoPanelTextM>(true);
    ASSERT_NE(tips, nullptr);
    std::set<int> seen;
    log::Capture logged;
    // The tip is drawn at random, so the test relies on numbers: with four equally likely tips,
    // the chance that a given one is missing after 200 openings is 0.75 to the power 200, about
    // 1e-25.
    for (int k = 0; k < 200; ++k) {
        tips->gameObject().setActive(false);
        tips->gameObject().setActive(true);
        ASSERT_GE(tips->randomNumber, 1);
        ASSERT_LE(tips->randomNumber, 4);
        EXPECT_EQ(tips->LevelInfoText->text(), LevelInfoPanelTextM::tip(tips->randomNumber));
        seen.insert(tips->randomNumber);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(logged.contains("Random numbr is "));
    EXPECT_STREQ(LevelInfoPanelTextM::tip(3), " FOCUS ON THE TARGETED OBJECT ");
}

// The verdict is taken from the rounded speed, the one the player sees: 59.5 is shown as 60 and
// passes a limit of 60, and 58.5 is shown as 58 and fails.
TEST_F(Guidance, SpeedTrapVerdictsAroundTheRequiredSpeedWithHalvesToEven) {
    struct Case {
        float shown;
        const char* speedText;
        const char* verdict;
    };
    // Trap "1" of Level 11 asks for 60.
    for (const Case& c : {Case{59.5f, "60 KMH", "Great Speed"}, Case{60.5f, "60 KMH", "Great Speed"},
                          Case{58.5f, "58 KMH", "You are Slow"}, Case{59.4f, "59 KMH", "You are Slow"},
                          Case{120, "120 KMH", "Great Speed"}}) {
        // The level is reopened for each case because a great pass switches the trap off and
        // raises the hit count, which would spoil the next case.
        start("Level 11");
        SpeedCaptured* t = trap("1");
        ASSERT_NE(t, nullptr);
        EXPECT_FALSE(hud("Trap Verdict")->activeSelf());
        menu()->isCarSpawn = false;  // the speedometer holds what the test sets
        t->sped_->speed = c.shown;
        pass(*t);
        const bool great = std::string(c.verdict) == "Great Speed";
        EXPECT_EQ(hudText("Trap Speed"), c.speedText) << c.shown;
        EXPECT_EQ(hudText("Trap Verdict"), c.verdict) << c.shown;
        EXPECT_TRUE(hud("Trap Verdict")->activeSelf() && hud("Trap Verdict Back")->activeSelf() && hud("Trap Speed")->activeSelf());
        EXPECT_EQ(t->gameObject().activeSelf(), !great) << c.shown;
        EXPECT_EQ(level()->hittingobjects, great ? 1 : 0) << c.shown;  // this level counts its traps
    }
}

TEST_F(Guidance, ASlowPassLeavesTheTrapForAFasterOneAndOnlyTheCarsOwnColliderCounts) {
    start("Level 11");
    SpeedCaptured* t = trap("0");  // 40
    EXPECT_EQ(t->gameObject().getComponentInChildren<ui::Text>(true)->text(), "40KM/H");
    EXPECT_EQ(trap("1")->gameObject().getComponentInChildren<ui::Text>(true)->text(), "60KM/H");
    menu()->isCarSpawn = false;
    // A collider on an untagged part of the car: the trap looks at the collider's own object.
    GameObject* part = engine.activeScene().createObject("Bumper", &car()->gameObject());
    Collider* bumper = part->addComponent<BoxCollider>();
    t->sped_->speed = 90;
    // 90 is well above the 40 this trap asks for, so if the verdict stays hidden it is the
    // collider that was refused and not the speed.
    PhysicsWorld::current().reportTriggerEnter(*bumper, *t->gameObject().getComponent<Collider>());
    EXPECT_FALSE(hud("Trap Verdict")->activeSelf());
    t->sped_->speed = 39;
    pass(*t);
    EXPECT_EQ(hudText("Trap Verdict"), "You are Slow");
    EXPECT_TRUE(t->gameObject().activeSelf());
    t->sped_->speed = 41;
    pass(*t);
    EXPECT_EQ(hudText("Trap Verdict"), "Great Speed");
    EXPECT_FALSE(t->gameObject().activeSelf());
    EXPECT_EQ(level()->hittingobjects, 1);
    EXPECT_EQ(level()->hittingObjectText->text(), "1");
}

TEST_F(Guidance, ATrapNamedOutsideItsSpeedsWarnsOnceAndJudgesNothing) {
    start("Level 11");
    menu()->isCarSpawn = false;
    SpeedCaptured* shipped = trap("0");
    // "8" is the last valid index of the nine speeds and "9" the first past them. "1x" starts with
    // a digit but is not wholly a number, so it must be refused as well.
    for (const char* name : {"9", "abc", "-1", "", "1x", "8"}) {
        log::Capture logged;
        GameObject* o = engine.activeScene().createObject(name);
        auto* label = engine.activeScene().createObject("Label", o)->addComponent<ui::Text>();
        label->setText("blank");
        // Kept inactive until the fields are filled in, so that the trap does not come alive
        // without its speeds and HUD objects.
        o->setActive(false);
        auto* t = o->addComponent<SpeedCaptured>();
        auto* box = o->addComponent<BoxCollider>();
        t->speedTargetarr = std::vector<float>(9, 50);  // indices 0..8
        t->SpeedCheck = shipped->SpeedCheck;
        t->carSpeedBG = shipped->carSpeedBG;
        t->carSpeedText = shipped->carSpeedText;
        t->sped_ = shipped->sped_;
        o->setActive(true);
        t->sped_->speed = 80;
        // The scene is shared by all the names in the loop, so the verdict is hidden before each
        // entry to make sure that what is seen afterwards comes from this trap.
        hud("Trap Verdict")->setActive(false);
        PhysicsWorld::current().reportTriggerEnter(*carCollider(), *box);
        // The second entry checks that the warning is not repeated. For "8" the first entry has
        // already passed the trap and switched it off.
        PhysicsWorld::current().reportTriggerEnter(*carCollider(), *box);
        const bool inRange = std::string(name) == "8";
        EXPECT_EQ(label->text(), "blank") << name;  // only traps "0" to "7" carry a sign
        EXPECT_EQ(hud("Trap Verdict")->activeSelf(), inRange) << name;
        EXPECT_EQ(o->activeSelf(), !inRange) << name;
        int warnings = 0;
        // The comparison binds before the addition, so each matching log entry adds 1 and the
        // others 0. Filtering on the name keeps unrelated warnings out of the count.
        for (auto& e : logged.entries()) warnings += e.level == log::Level::Warning && e.text.find("SpeedCaptured") != std::string::npos;
        EXPECT_EQ(warnings, inRange ? 0 : 1) << name;
    }
}

TEST_F(Guidance, TheRealCarJustBelowAndJustAboveTheRequiredSpeed) {
    // Trap "1" asks for 60 KM/H (15 units per second); the car coasts into it from 4 m.
    for (auto [unitsPerSecond, verdict] : {std::pair{14.0f, "You are Slow"}, std::pair{16.0f, "Great Speed"}}) {
        start("Level 11");
        SpeedCaptured* t = trap("1");
        const float yaw = 67.5f;
        // Turns the heading into a direction on the ground, with yaw 0 along +z: 67.5 degrees
        // gives about (0.92, 0, 0.38). The same yaw is used to place the car, so it coasts the way
        // it faces.
        const Vec3 along{std::sin(yaw * 3.14159265f / 180), 0, std::cos(yaw * 3.14159265f / 180)};
        place(t->transform().position() - along * 4 + Vec3{0, 0.6f, 0}, yaw);
        car()->body()->setVelocity(along * unitsPerSecond);
        // Stops at the first verdict, or after 120 frames if the car never reaches the trap, in
        // which case the text check below fails instead of the loop hanging.
        for (int f = 0; f < 120 && !hud("Trap Verdict")->activeSelf(); ++f) frames(1);
        EXPECT_EQ(hudText("Trap Verdict"), verdict) << unitsPerSecond;
        // The expected readings are 56 and 64. A tolerance of 3 allows for speed lost while
        // coasting, yet keeps the first below 60 (at most 59) and the second above it (at least
        // 61).
        EXPECT_NEAR(t->khmSpeed, unitsPerSecond * 4, 3.0f);
    }
}

TEST_F(Guidance, DrivingHardEnoughThroughATrapPassesIt) {
    start("Level 11");
    SpeedCaptured* t = trap("0");  // 40 KM/H
    const float yaw = 67.5f;
    const Vec3 along{std::sin(yaw * 3.14159265f / 180), 0, std::cos(yaw * 3.14159265f / 180)};
    place(t->transform().position() - along * 19 + Vec3{0, 0.6f, 0}, yaw);  // past the patch before it
    frames(30);
    const int before = level()->hittingobjects;  // the car may have rolled over the patch behind it
    key("w", true);
    // The trap switching off is the sign of a great pass. The limit of 600 frames ends the run if
    // that never happens.
    for (int f = 0; f < 60 * 10 && t->gameObject().activeSelf(); ++f) frames(1);
    key("w", false);
    EXPECT_FALSE(t->gameObject().activeSelf());
    EXPECT_EQ(hudText("Trap Verdict"), "Great Speed");
    EXPECT_GE(t->khmSpeed, 40);
    // Compared with the count taken before the key was pressed, so exactly one hit, the trap's,
    // may be added during the drive.
    EXPECT_EQ(level()->hittingobjects, before + 1);
}
