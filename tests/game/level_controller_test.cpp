// The stunt level controller in the shipped level scenes: targets, completion, progress and
// coins, the win and time-over panels, the drift trim of free drift and the shared values.
#include <gtest/gtest.h>

#include "engine/physics/collider.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/primary_ads.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/kit.hpp"
#include "game/level/managing_level.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/diamond_scoring.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Drives the stunt level controller by hand inside the shipped scenes. Events reach it as trigger
// reports between the car's collider and a placed diamond, as direct writes to hittingobjects
// followed by IsTaskComplete, or through shared statics such as SpawnThresh::count. Results are
// read from the controller, the stored Prefs, the UI texts and the pop-up panels. A win or
// time-over panel stops game time, so a test that goes on afterwards sets the time scale back to
// 1. openAndStart must have succeeded before the pointers from level(), car() or panel() are used.
struct Controller : ::testing::Test, LevelPlay {
    // Looked up afresh on each call, so it follows the scene opened last; openAndStart relies on
    // it giving null when there is no controller.
    ManagingLevel* level() { return kit::findLevelController<ManagingLevel>().get(); }
    Collider* carCollider() { return car()->gameObject().getComponentInChildren<Collider>(); }
    // The placed diamond of marker i (its first child carries the trigger).
    Collider* diamond(int i) {
        // at() throws for an index without a placed target, so a wrong marker number fails the
        // test instead of reading past the vector.
        GameObject* holder = level()->breakingObject.at(static_cast<size_t>(i)).get();
        return holder->child(0)->getComponent<Collider>();
    }
    // Hands the contact straight to the physics world, with no driving or simulated frame; the
    // tests read the new count on the very next line.
    void take(int i) { PhysicsWorld::current().reportTriggerEnter(*carCollider(), *diamond(i)); }
    GameObject* panel(kit::PopUp p) { return kit::popUpPanel(kit::findPopUpContainer(), p); }
    // Returns a bool instead of asserting, because a failed ASSERT inside a helper leaves only the
    // helper, while the caller's ASSERT_TRUE ends the test.
    bool openAndStart(const std::string& scene) {
        if (!open(scene)) return false;
        frames(2);  // first start, then the car
        return car() != nullptr && level() != nullptr;
    }
    // The ad object with a rewarded video ready and the connectivity probe online: what the
    // offers need.
    void adReadyAndOnline() {
        GameObject* ads = engine.createObject("AdObject");
        ads->setTag("admob");
        // The right side of an assignment is evaluated first, so PrimaryAds is added before the
        // adshandler that refers to it.
        ads->addComponent<adshandler>()->admobscript = ads->addComponent<PrimaryAds>();
        dontDestroyOnLoad(ads);
        frames(1);
        ads->getComponent<adshandler>()->CacheInterstitialNew();
        // Caching gets three seconds to finish; the assertion below records a failure if no
        // rewarded video is ready by then.
        seconds(3);
        ASSERT_TRUE(adshandler::find()->HasVideoAdsAchievement_rewarded());
        auto* probe = findObjectOfType<CheckInernetConnection>();
        probe->finishProbe();
        // Written after finishProbe so that this is the last word on the connection, whatever
        // answer the probe ended with.
        probe->isConnected = true;
    }
};

}  // namespace

TEST_F(Controller, ACareerLevelCompletesOnItsLastDiamondAndPaysOnlyAFirstCompletion) {
    struct Case {
        const char* why;
        // A negative value leaves the key unwritten. Nothing in the loop clears the key, so that
        // case has to come first.
        int storedBefore;  // "LevelComplete"
        int storedAfter;
        int coins;  // paid
    } cases[] = {
        {"progress key never written", -1, 2, 3000},
        {"first completion of level 1", 1, 2, 3000},
        {"replaying the highest unlocked level, completed before", 2, 2, 0},
        {"replaying with the next levels unlocked", 5, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starting from 100 shows that the payment is added to the balance: a first completion
        // ends at 3100, a replay at 100.
        Prefs::setInt(keys::Coins, 100);
        if (c.storedBefore >= 0) Prefs::setInt(keys::LevelComplete, c.storedBefore);
        ASSERT_TRUE(openAndStart("Level 1"));
        ManagingLevel* m = level();
        EXPECT_EQ(m->TotalHit->text(), "/ 3");
        EXPECT_EQ(m->totalObj, 3);
        ASSERT_EQ(m->breakingObject.size(), 3u);
        // Placed 1.41 below its marker; the first child is named by its index.
        EXPECT_NEAR(m->breakingObject[1]->transform().position().y, m->breakingObjectPosition[1]->position().y - 1.41f, 1e-4f);
        EXPECT_EQ(m->breakingObject[2]->child(0)->name(), "2");

        // Marker 1 is left to the end, so completion must follow from the count of three and not
        // from reaching the highest index.
        take(0);
        take(2);
        EXPECT_FALSE(m->completed());
        EXPECT_EQ(m->hittingObjectText->text(), "2");
        take(1);
        EXPECT_TRUE(m->completed());
        EXPECT_EQ(Prefs::getInt(keys::LevelComplete, 1), c.storedAfter);
        EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 100 + c.coins);
        EXPECT_EQ(m->ScoreAdded, c.coins > 0);
        // The name is that of the diamond taken last, 1, not of the highest one, 2.
        EXPECT_EQ(diamondScoring::DiamongName, "1");

        GameObject* win = panel(kit::PopUp::Win);
        // The two waits bracket the three-second win delay: still hidden at 2.9 s, shown by 3.1 s.
        seconds(2.9);
        EXPECT_FALSE(win->activeSelf());
        seconds(0.2);
        EXPECT_TRUE(win->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        // Without this the next case would open with game time stopped, and its win delay would
        // never run out.
        Time::setTimeScale(1);
    }
}

TEST_F(Controller, CompletionRunsOncePerVisitHoweverOftenItIsReported) {
    Prefs::setInt(keys::LevelComplete, 1);
    ASSERT_TRUE(openAndStart("Level 1"));
    ManagingLevel* m = level();
    // Sets the count to the full target of build index 5, which is three, without touching a
    // diamond.
    m->hittingobjects = 3;
    m->IsTaskComplete(5);
    m->IsTaskComplete(5);  // two reports in one frame
    m->hittingobjects = 4;
    m->LevelTarget();      // a target past the count
    // A second payment would show here as 6000.
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 3000);
    seconds(3.1);
    EXPECT_TRUE(panel(kit::PopUp::Win)->activeSelf());
    // One win delay: hiding the panel and going on shows it no more.
    panel(kit::PopUp::Win)->setActive(false);
    Time::setTimeScale(1);
    // Longer than the three-second win delay, so a second delay started by the repeated reports
    // would have shown the panel again by now.
    seconds(4);
    EXPECT_FALSE(panel(kit::PopUp::Win)->activeSelf());
}

TEST_F(Controller, DiamondsInAnyOrderRecordTheLastOneAndCountOnce) {
    ASSERT_TRUE(openAndStart("Level 4"));  // ten diamonds
    ManagingLevel* m = level();
    EXPECT_EQ(diamondScoring::DiamongName, "0");
    Collider* body = carCollider();
    // A prop is not the car: the diamond keeps its tag and counts nothing.
    GameObject* prop = engine.createObject("Crate");
    auto* propBox = prop->addComponent<BoxCollider>();
    PhysicsWorld::current().reportTriggerEnter(*propBox, *diamond(4));
    EXPECT_EQ(m->hittingobjects, 0);
    for (int i : {4, 1, 7}) take(i);
    take(7);  // again: its collider is off
    // Four reports, three counted: the second contact with diamond 7 adds nothing.
    EXPECT_EQ(m->hittingobjects, 3);
    EXPECT_EQ(diamondScoring::DiamongName, "7");
    // The stored rotation looks from the car to the diamond taken last, so it is rebuilt here from
    // diamond 7 before any frame moves the car.
    const Vec3 toward = diamond(7)->transform().position() - body->transform().position();
    const Quat expected = Quat::lookRotation(toward, VehicleController::worldUp());
    // Compared by absolute value because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(diamondScoring::playerRotation.w), std::fabs(expected.w), 1e-4f);
    EXPECT_NEAR(std::fabs(diamondScoring::playerRotation.y), std::fabs(expected.y), 1e-4f);
    GameObject* holder = m->breakingObject[7].get();
    EXPECT_EQ(holder->child(0)->tag(), "Untagged");
    EXPECT_TRUE(holder->activeSelf());
    seconds(1.05);
    EXPECT_FALSE(holder->activeSelf());  // the holder goes a second later
}

TEST_F(Controller, FreeDriftCountsFiftyDiamondsNeverCompletesAndDriftsAfterThreeSeconds) {
    ASSERT_TRUE(openAndStart("Drift Mode"));
    ManagingLevel* m = level();
    EXPECT_EQ(m->TotalHit->text(), "/ 50");
    EXPECT_EQ(m->breakingObject.size(), 50u);
    EXPECT_NEAR(m->breakingObject[0]->transform().position().y, m->breakingObjectPosition[0]->position().y - 1.41f, 1e-4f);
    auto* drift = car()->gameObject().getComponent<DriftAssist>();
    ASSERT_NE(drift, nullptr);
    EXPECT_FALSE(drift->enabled());
    seconds(3.1);
    EXPECT_TRUE(drift->enabled());
    EXPECT_EQ(drift->maxDriftAngle, 90.0f);
    take(3);
    EXPECT_EQ(m->hittingObjectText->text(), "1");
    // Goes past the 50 shown in the text, so a completion by count would certainly have fired.
    m->hittingobjects = 60;
    m->IsTaskComplete(26);
    CarScores::_isCarCollided = true;
    frames(1);
    EXPECT_EQ(m->AlreadyHit->text(), "");  // no traffic notice here
    EXPECT_FALSE(m->completed());
    // Outlasts the three-second win delay, so a win panel that was merely pending would be seen.
    seconds(4);
    EXPECT_FALSE(panel(kit::PopUp::Win)->activeSelf());
}

TEST_F(Controller, ATrickLevelCountsItsMarkersPaysFiveThousandAndShowsTheTimeOver) {
    Prefs::setInt(keys::LevelCompleteNew, 11);
    ASSERT_TRUE(openAndStart("Level 11"));
    ManagingLevel* m = level();
    EXPECT_TRUE(m->isTimeMode);
    // The total comes from the number of markers in the scene, not from a fixed figure.
    EXPECT_EQ(m->totalObj, static_cast<int>(m->breakingObjectPosition.size()));
    EXPECT_EQ(m->TotalHit->text(), "/ " + std::to_string(m->totalObj));
    // Trick targets stand on their markers, no offset.
    EXPECT_NEAR(distance(m->breakingObject[0]->transform().position(), m->breakingObjectPosition[0]->position()), 0, 1e-4f);

    auto* timer = m->GameTimerObj->getComponent<GameTimerScript>();
    // Raises the flag directly instead of running the countdown down. The controller clears it
    // when it handles it, which keeps one time-over from being handled again on the next frame.
    timer->isGameOver = true;
    frames(1);
    EXPECT_TRUE(panel(kit::PopUp::TimeOver)->activeSelf());
    EXPECT_FALSE(panel(kit::PopUp::TimeOverOffer)->activeSelf());  // no ad object: no offer
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_FALSE(timer->isGameOver);
    Time::setTimeScale(1);

    // Completion still works after a time-over in the same visit, and pays on the trick levels'
    // own progress key, 11 to 12.
    m->hittingobjects = m->totalObj;
    m->IsTaskComplete(m->BuildIndex);
    EXPECT_EQ(Prefs::getInt(keys::LevelCompleteNew, 11), 12);
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 5000);
    EXPECT_EQ(Prefs::getInt(keys::LevelComplete, 1), 1);  // career progress untouched
}

TEST_F(Controller, TheStartResetsTheSharedValuesOfTheLevelBefore) {
    // These are statics, which outlive a scene, so stale values are planted before the level opens
    // and its start has to clear them.
    SpawnThresh::count = 2;
    CarScores::_isCarCollided = true;
    diamondScoring::playerRotation = Quat::euler(0, 90, 0);
    ManagingLevel::count = 3;
    ASSERT_TRUE(openAndStart("Level 3"));
    EXPECT_EQ(SpawnThresh::count, 0);
    EXPECT_FALSE(CarScores::_isCarCollided);
    // A w of 1 is the identity; the planted 90 degree turn has a w of about 0.71.
    EXPECT_EQ(diamondScoring::playerRotation.w, 1.0f);
    EXPECT_EQ(ManagingLevel::count, 0);
    // The fall at which the respawn offer comes is drawn for each start, so only its range, 2 to
    // 5, can be checked.
    EXPECT_GE(level()->rand, 2);
    EXPECT_LE(level()->rand, 5);
}

TEST_F(Controller, TheCarStartsAtTheSpawnPointUnrotated) {
    ASSERT_TRUE(openAndStart("Level 2"));
    const Transform& t = car()->transform();
    EXPECT_NEAR(distance(t.position(), engine.find("CarSpawnPoint")->transform().position()), 0, 0.05f);
    EXPECT_NEAR(t.forward().z, 1.0f, 1e-3f);
}

TEST(TargetTable, CountsByBuildIndex) {
    // Entry b - 5 belongs to build index b. Index 15 gives -2 and index 25 gives -1, negative
    // values instead of a count.
    const int expected[] = {3, 5, 7, 10, 12, 15, 17, 20, 22, 25, -2, 10, 30, 10, 10, 10, 15, 17, 20, 25, -1, 50};
    for (int b = 5; b <= 26; ++b) EXPECT_EQ(ManagingLevel::targetCountFor(b), expected[b - 5]) << b;
    // The indices just outside the range on either side give -1, the same as index 25.
    EXPECT_EQ(ManagingLevel::targetCountFor(4), -1);
    EXPECT_EQ(ManagingLevel::targetCountFor(27), -1);
}

TEST_F(Controller, TheTimeOverOfferComesWithTheSecondTimeOverOfAVisitOnly) {
    ASSERT_TRUE(openAndStart("Level 11"));
    adReadyAndOnline();
    auto* timer = level()->GameTimerObj->getComponent<GameTimerScript>();
    // The second time-over moves the count by two, from 1 to 3, and the others by one, so the
    // third does not bring the offer back.
    const int counted[] = {1, 3, 4};
    for (int timeOver = 1; timeOver <= 3; ++timeOver) {
        SCOPED_TRACE(timeOver);
        Time::setTimeScale(1);  // as a refill of the countdown would
        panel(kit::PopUp::TimeOver)->setActive(false);
        // Half a second left and 0.6 s run, so the countdown itself ends the time, unlike a flag
        // set by hand.
        timer->gameTimer = 0.5f;
        seconds(0.6);
        EXPECT_TRUE(panel(kit::PopUp::TimeOver)->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_EQ(panel(kit::PopUp::TimeOverOffer)->activeSelf(), timeOver == 2);
        // Hidden again so that the next round sees only what its own time-over shows.
        panel(kit::PopUp::TimeOverOffer)->setActive(false);
        EXPECT_EQ(ManagingLevel::count, counted[timeOver - 1]);
    }
}

TEST_F(Controller, TheRespawnOfferComesAtTheDrawnFallOnceAndOnlyOnline) {
    ASSERT_TRUE(openAndStart("Level 1"));
    adReadyAndOnline();
    ManagingLevel* m = level();
    auto* probe = findObjectOfType<CheckInernetConnection>();
    GameObject* offer = panel(kit::PopUp::RespawnOffer);
    SpawnThresh::count = m->rand - 1;  // one fall short
    frames(2);
    EXPECT_FALSE(offer->activeSelf());
    probe->isConnected = false;
    SpawnThresh::count = m->rand;
    frames(2);
    EXPECT_FALSE(offer->activeSelf());  // offline: no offer, and it is still due
    probe->isConnected = true;
    frames(1);
    EXPECT_TRUE(offer->activeSelf());
    // The jump of ten takes the count past the drawn value: with a draw of 3 it goes to 13, and
    // the six falls below bring it to 19, never back to 3.
    EXPECT_EQ(SpawnThresh::count, m->rand + 10);
    offer->setActive(false);
    for (int falls = 1; falls <= 6; ++falls) {  // later falls of the visit: never again
        ++SpawnThresh::count;
        frames(1);
        EXPECT_FALSE(offer->activeSelf()) << falls;
    }
}
