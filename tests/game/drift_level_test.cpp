// The drift scene's controller: drift trim by car, completion once per visit and its pay, bonus
// points that show but do not count, the countdown running out; and one sub-level won by
// driving the real car through the real physics.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/drift_assist.hpp"
#include "engine/vehicle/wheel.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/check_internet_connection.hpp"
#include "game/ads/primary_ads.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/objects/on_trigger_score.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;
using game::LevelsManagement;
namespace keys = game::keys;

namespace {

struct DriftLevel : ::testing::Test, LevelPlay {
    LevelsManagement* lm = nullptr;

    // Opens the drift scene on sub-level `sub` and runs past the drift switch.
    void start(int sub, int car = 0) {
        ASSERT_TRUE(open("Level 21", car, sub));
        frames(1);
        lm = findObjectOfType<LevelsManagement>();
        ASSERT_NE(lm, nullptr);
        seconds(LevelsManagement::kDriftSwitchDelay + 0.1);
        ASSERT_NE(lm->stunter(), nullptr);
    }
    GameObject* panel(game::kit::PopUp which) { return game::kit::popUpPanel(lm->winPopUp.get(), which); }
    int target() { return lm->currentLevel()->levelTarget; }
    std::string shown() { return lm->hittingObjectText->text(); }
    // The car bumps into `crate` (or another body does), through the physics world's delivery.
    void bump(GameObject* crate, Collider* by) {
        PhysicsWorld::current().reportCollision(*by, *crate->getComponent<Collider>(), crate->transform().position(),
                                                {0, 0, -3});
    }
    Collider* carCollider() { return car()->gameObject().getComponentInChildren<Collider>(); }
};

}  // namespace

TEST_F(DriftLevel, CompletingPaysAndUnlocksOnlyTheHighestSubLevelAndOpensTheWinPanelOnce) {
    struct Case {
        int completedBefore, sub;
        int completedAfter, coinsAfter;
        bool paid;
    } cases[] = {
        {0, 0, 1, 5000, true},  // first play
        {1, 0, 1, 0, false},    // a replay of an earlier sub-level
        {3, 3, 4, 5000, true},  // the highest unlocked one
        {-4, 0, 1, 5000, true}, // a damaged store counts as nothing unlocked (and pays once)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sub);
        Prefs::setInt(keys::missionCompleted, c.completedBefore);
        Prefs::setInt(keys::Coins, 0);
        start(c.sub);
        EXPECT_EQ(lm->TotalHit->text(), "/ " + std::to_string(target()));
        lm->stunter()->score = static_cast<float>(target()) - 0.5f;
        frames(1);
        EXPECT_FALSE(lm->isTaskCompleted());
        lm->stunter()->score = static_cast<float>(target());
        frames(1);
        EXPECT_TRUE(lm->isTaskCompleted());
        // More drifting and a second check in the same frame change nothing.
        lm->stunter()->score += 1000;
        lm->isDriftTaskComplete();
        frames(1);
        EXPECT_EQ(Prefs::getInt(keys::missionCompleted, 0), c.completedAfter);
        EXPECT_EQ(Prefs::getInt(keys::Coins, 0), c.coinsAfter);
        EXPECT_EQ(lm->ScoreAdded, c.paid);
        seconds(2.8);
        EXPECT_FALSE(panel(game::kit::PopUp::Win)->activeSelf());
        seconds(0.3);
        EXPECT_TRUE(panel(game::kit::PopUp::Win)->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0.0f);
    }
}

TEST_F(DriftLevel, BonusPointsShowButDoNotCountAndEachCrateCountsOnce) {
    Prefs::setInt(keys::missionCompleted, 9);
    ASSERT_TRUE(open("Level 21", 0, 4));  // target 1000
    frames(1);
    lm = findObjectOfType<LevelsManagement>();
    GameObject* crate = engine.find("Bonus Crate 0");
    GameObject* crate2 = engine.find("Bonus Crate 1");
    ASSERT_TRUE(crate && crate2);
    // Before the drift switch the points count; the drift score shows them from the switch on.
    bump(crate, carCollider());
    EXPECT_EQ(lm->hittingobjects, 500);
    seconds(LevelsManagement::kDriftSwitchDelay + 0.1);
    lm->stunter()->score = 900;
    frames(1);
    EXPECT_EQ(shown(), "1400");
    bump(crate, carCollider());  // the same crate again
    Collider* prop = engine.find("Container 1")->getComponent<Collider>();
    bump(crate2, prop);  // not the car
    frames(1);
    EXPECT_EQ(lm->hittingobjects, 500);
    EXPECT_FALSE(crate2->getComponent<game::OnTriggerScore>()->isCollided);
    bump(crate2, carCollider());
    frames(1);
    EXPECT_EQ(shown(), "1900");  // 1900 shown, 900 driven: not complete
    EXPECT_FALSE(lm->isTaskCompleted());
    lm->stunter()->score = 999.5f;  // halves round to even on the HUD
    frames(1);
    EXPECT_EQ(shown(), "2000");
    EXPECT_FALSE(lm->isTaskCompleted());
}

TEST_F(DriftLevel, DriftTyresFollowTheChosenCar) {
    struct Case {
        int currentCar;
        float rear[2];  // forward / sideways friction of wheels 2 and 3
        float slip2[2], slip3[2];  // forward / sideways slip dependence
        bool autoSteer;
        float downforce, spin;
    };
    // The car templates' own slip dependence (2) and assist values stay where the table says nothing.
    const Case cases[] = {
        {3, {5, 3}, {2, 2}, {2, 1.5f}, false, 1, 0},
        {4, {6, 2}, {1.25f, 1.25f}, {1.25f, 1.25f}, true, 3, 0},
        {5, {6, 3}, {2, 2}, {2, 2}, false, 1, 2.5f},
        {7, {6, 2}, {2, 2}, {2, 2}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentCar);
        ASSERT_TRUE(open("Level 21", c.currentCar, 0));
        frames(1);
        auto* assist = car()->gameObject().getComponent<DriftAssist>();
        const float templateMaxAngle = assist->maxDriftAngle;
        seconds(2.9);
        EXPECT_EQ(assist->maxDriftAngle, templateMaxAngle);  // normal trim for three seconds
        seconds(0.2);
        const auto& w = car()->wheels;
        EXPECT_TRUE(assist->isActiveAndEnabled());
        EXPECT_EQ(assist->maxDriftAngle, 90.0f);
        EXPECT_EQ(assist->autoSteerDrift, c.autoSteer);
        EXPECT_EQ(assist->downforce, c.downforce);
        EXPECT_EQ(assist->driftSpinAssist, c.spin);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w[i]->forwardFriction, i < 2 ? 4.0f : c.rear[0]);
            EXPECT_EQ(w[i]->sidewaysFriction, i < 2 ? 3.0f : c.rear[1]);
            EXPECT_EQ(w[i]->feedbackRpmBias, 0.5f);
            EXPECT_EQ(w[i]->slipDependence, SlipDependence::Dependent);
        }
        EXPECT_EQ(w[2]->forwardSlipDependence, c.slip2[0]);
        EXPECT_EQ(w[2]->sidewaysSlipDependence, c.slip2[1]);
        EXPECT_EQ(w[3]->forwardSlipDependence, c.slip3[0]);
        EXPECT_EQ(w[3]->sidewaysSlipDependence, c.slip3[1]);
    }
}

TEST_F(DriftLevel, TimeOverShowsItsPanelAndTheSecondOneOnlineWithAVideoOffersMore) {
    // The ad object as the splash leaves it, with a rewarded video loaded.
    ASSERT_TRUE(open("Level 21", 0, 0));
    GameObject* ads = engine.createObject("AdObject");
    ads->setTag("admob");
    ads->addComponent<game::adshandler>()->admobscript = ads->addComponent<game::PrimaryAds>();
    dontDestroyOnLoad(ads);
    frames(1);
    ads->getComponent<game::adshandler>()->CacheInterstitialNew();
    seconds(3);
    ASSERT_TRUE(game::adshandler::find()->HasVideoAdsAchievement_rewarded());
    LevelsManagement::count = 1;  // left over from an earlier visit: the start resets it

    start(0);
    auto* probe = findObjectOfType<game::CheckInernetConnection>();
    probe->finishProbe();
    probe->isConnected = true;
    auto* timer = findObjectOfType<game::GameTimerScript>();
    for (int timeOver = 1; timeOver <= 3; ++timeOver) {
        SCOPED_TRACE(timeOver);
        Time::setTimeScale(1);  // the panels' actions come later; the same visit goes on here
        panel(game::kit::PopUp::TimeOver)->setActive(false);
        timer->gameTimer = 0.5f;
        seconds(0.4);
        EXPECT_FALSE(panel(game::kit::PopUp::TimeOver)->activeSelf());
        seconds(0.2);
        EXPECT_TRUE(panel(game::kit::PopUp::TimeOver)->activeSelf());
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_FALSE(timer->isGameOver);
        // The offer comes with the second time-over only.
        EXPECT_EQ(panel(game::kit::PopUp::TimeOverOffer)->activeSelf(), timeOver == 2);
        panel(game::kit::PopUp::TimeOverOffer)->setActive(false);
        const int counted[] = {1, 3, 4};
        EXPECT_EQ(LevelsManagement::count, counted[timeOver - 1]);
    }
    EXPECT_FALSE(lm->isTaskCompleted());
}

TEST_F(DriftLevel, ACountdownEndingDuringTheWinDelayLeavesTheWin) {
    start(0);
    lm->stunter()->score = static_cast<float>(target());
    frames(1);
    findObjectOfType<game::GameTimerScript>()->gameTimer = 1;
    seconds(3.1);
    EXPECT_FALSE(panel(game::kit::PopUp::TimeOver)->activeSelf());
    EXPECT_TRUE(panel(game::kit::PopUp::Win)->activeSelf());
}

TEST_F(DriftLevel, ADamagedSubLevelIsLoggedAndNeverCrashes) {
    for (int sub : {10, -1}) {
        SCOPED_TRACE(sub);
        expectError("no level record for sub-level");
        expectError("the drift scene has no record for sub-level");  // the spawner's own report
        ASSERT_TRUE(open("Level 21", 0, sub));
        seconds(4);
        lm = findObjectOfType<LevelsManagement>();
        EXPECT_EQ(car(), nullptr);
        EXPECT_FALSE(lm->isTaskCompleted());
        checkErrors();
    }
}

// A small steering controller on the keys and the pad's stick: full throttle down the start
// straight, a handbrake flick to the right, then a slide held at the angle that keeps the tail
// out at about 7 m/s whatever the speed. One long drift of over 200 m scores double.
TEST_F(DriftLevel, ADriverWinsSubLevelZeroByDrifting) {
    Prefs::setInt(keys::missionCompleted, 0);
    Prefs::setInt(keys::Coins, 100);
    start(0);  // target 400, 60 s
    game::StuntDetect* d = lm->stunter();
    GameObject* win = panel(game::kit::PopUp::Win);
    key("w", true);
    float longest = 0, furthest = 0;
    int frame = 0;
    for (; frame < 60 * 50 && !win->activeSelf(); ++frame) {
        const float t = frame / 60.0f;
        const float speed = car()->speed();
        if (t < 4.0f) {
            Input::setAxis("Horizontal", 0);
        } else if (t < 4.4f) {
            Input::setAxis("Horizontal", 1);
            key("space", true);
        } else {
            key("space", false);
            const float angle = std::asin(std::min(1.0f, 7.0f / std::max(speed, 1.0f))) * kRad2Deg;
            Input::setAxis("Horizontal", std::clamp(angle / 90.0f, 0.15f, 0.6f));
        }
        frames(1);
        longest = std::max(longest, d->driftDist);
        Vec3 p = car()->transform().position();
        furthest = std::max({furthest, std::fabs(p.x), std::fabs(p.z)});
    }
    key("w", false);
    Input::setAxis("Horizontal", 0);
    EXPECT_TRUE(win->activeSelf());
    EXPECT_GT(longest, 200.0f);
    EXPECT_GE(d->score, 400.0f);
    EXPECT_LT(frame / 60.0f, 50.0f);  // inside the 60 s countdown (3 s before the loop)
    EXPECT_LT(furthest, 190.0f);      // on the ground all along
    EXPECT_EQ(lm->hittingobjects, 0);
    EXPECT_EQ(Prefs::getInt(keys::missionCompleted, 0), 1);
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 5100);
    EXPECT_FALSE(panel(game::kit::PopUp::TimeOver)->activeSelf());
}
