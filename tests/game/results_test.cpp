// The end-of-level panels in the shipped level scenes: every WinPopUp action (the scene it
// opens, time running again, the level's class-level values cleared), the tallies' lines byte
// for byte, the drift sub-level advance and the fail panel's adverts.
#include <gtest/gtest.h>

#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"
#include "game/level/results_tallies.hpp"
#include "game/level/win_pop_up.hpp"
#include "game/objects/car_scores.hpp"
#include "game/objects/spawn_thresh.hpp"
#include "level_support.hpp"
#include "message_probe.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// Opens the shipped level scenes and works their end-of-level panels as a player would, by calling
// the popup's actions, completing a level or activating a panel directly. Progress is written to
// the preferences before the scene opens, two frames let its components start, and the results are
// read from the panel texts, the preferences and the active scene. Scene changes take effect on a
// later frame, so what an action does at once is checked before frames(1) and the opened scene
// after it. Adverts are observed through AdProbe, which records the messages sent to it.
constexpr const char* kRewarded = "ShowVideoAdsAchievement_rewarded";

// Panels are looked up afresh on each call instead of being kept, because the tests change scenes
// and a stored pointer would belong to the old one.
struct Results : ::testing::Test, LevelPlay {
    GameObject* container() { return kit::findPopUpContainer(); }
    GameObject* panel(kit::PopUp p) { return kit::popUpPanel(container(), p); }
    WinPopUp* popUp() { return container()->getComponent<WinPopUp>(); }
    // A part of the win panel, shown or not.
    GameObject* winPart(const char* name) { return panel(kit::PopUp::Win)->findChild(name); }
    // Follows the lookups without null checks, so the named part must exist in the win panel and
    // carry a Text.
    std::string winText(const char* name) { return winPart(name)->getComponent<ui::Text>()->text(); }
    // Two frames pass before the popup is looked for, and a scene without one counts as not
    // opened, so ASSERT_TRUE stops the test before popUp() is used.
    bool openAndStart(const std::string& scene, int missionSelect = 0) {
        if (!open(scene, 0, missionSelect)) return false;
        frames(2);
        return popUp() != nullptr;
    }
    // The values a visit leaves behind, as a level that has been played would.
    static void dirtyStatics() {
        // All four values differ from their cleared state, so a reset that forgets one of them
        // makes staticsClear() false.
        ManagingLevel::count = 2;
        LevelsManagement::count = 3;
        SpawnThresh::count = 4;
        CarScores::_isCarCollided = true;
    }
    static bool staticsClear() {
        // True only when all four are clear. A case expecting false therefore passes if even one
        // value survives; it does not prove that none was touched.
        return ManagingLevel::count == 0 && LevelsManagement::count == 0 && SpawnThresh::count == 0 &&
               !CarScores::_isCarCollided;
    }
    // Looks for the exact message anywhere in the list. The list is static, so cases that expect
    // no video after one that had it depend on it being empty again by then.
    bool sent(const char* m) {
        return std::find(AdProbe::messages.begin(), AdProbe::messages.end(), m) != AdProbe::messages.end();
    }
};

}  // namespace

// The table holds member function pointers so one loop can run each action from its own scene.
// LevelScreen is tried on both sides of the index limits: 14 and 15, then 25 and 26, with 25 and
// 26 sharing one selection scene.
TEST_F(Results, EveryActionOpensItsSceneWithTimeRunningAndClearsTheLevelsValues) {
    struct Case {
        const char* from;
        void (WinPopUp::*action)();
        const char* opens;
        bool clears;  // the class-level values
        bool video;   // a rewarded video requested
    } cases[] = {
        {"Level 10", &WinPopUp::LevelScreen, "Level Selection", false, false},  // build index 14
        {"Level 11", &WinPopUp::LevelScreen, "Level_Selection_Update", false, false},  // 15
        {"Level 21", &WinPopUp::LevelScreen, "Level_Selection_DriftMode", false, false},  // 25
        {"Drift Mode", &WinPopUp::LevelScreen, "Level_Selection_DriftMode", false, false},  // 26
        {"Level 3", &WinPopUp::GameModes, "Main Menu", true, false},
        {"Level 12", &WinPopUp::Home, "Main Menu", true, false},
        {"Level 3", &WinPopUp::Restart, "Level 3", true, true},
        {"Level 21", &WinPopUp::restartDriftLevel, "Level 21", true, false},
        {"Level 10", &WinPopUp::NextLevelLoad, "Level 11", true, false},  // the last career level
        {"Level 20", &WinPopUp::NextLevelLoad, "Level 21", true, false},
        {"Level 4", &WinPopUp::ShowVideo, "Level 5", true, true},
        {"Level 21", &WinPopUp::ShowAdDriftLevel, "Level 21", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.opens);
        // GameModes sets this key to 1, and preferences carry over between passes, so it is put
        // back to 0 each time.
        Prefs::setInt(keys::BackFreeMode, 0);
        ASSERT_TRUE(openAndStart(c.from));
        AdProbe::install(engine);
        Time::setTimeScale(0);  // as the panels are shown
        dirtyStatics();
        (popUp()->*c.action)();
        // Read before the next frame, while the old scene is still up, so the cleared values are
        // the action's own work and not that of the scene it opens.
        EXPECT_EQ(Time::timeScale(), 1.0f);
        EXPECT_EQ(staticsClear(), c.clears);
        EXPECT_EQ(sent(kRewarded), c.video);
        EXPECT_EQ(Prefs::getInt(keys::BackFreeMode, 0), c.action == &WinPopUp::GameModes ? 1 : 0);
        frames(1);
        EXPECT_EQ(SceneManager::activeScene().name(), c.opens);
        // The probe object is removed by its tag at the end of each pass, so the next install does
        // not leave two of them.
        engine.destroyImmediate(engine.findWithTag("admob"));
    }
}

// A level's number is its build index less 4, so opening index 9 means unlocking 5. Stored
// progress is only raised: 3 becomes 5, 5 stays, and 7 must not fall back to 5.
TEST_F(Results, TheVideoSkipUnlocksTheNextLevelAndOpensItAtOnce) {
    // {"LevelComplete" before, after}: build index 8 ("Level 4") opens 9 and unlocks level 5.
    const int cases[][2] = {{3, 5}, {5, 5}, {7, 7}};
    for (auto& c : cases) {
        Prefs::setInt(keys::LevelComplete, c[0]);
        ASSERT_TRUE(openAndStart("Level 4"));
        AdProbe::install(engine);
        popUp()->NextLevelAfterVideo();
        EXPECT_EQ(Prefs::getInt(keys::LevelComplete, 1), c[1]);
        EXPECT_TRUE(sent(kRewarded));
        frames(1);
        EXPECT_EQ(SceneManager::activeScene().buildIndex(), 9);
        engine.destroyImmediate(engine.findWithTag("admob"));
    }
}

// The selection moves up by one and stops at 9, and missionCompleted becomes the larger of its old
// value and the new selection. From 2 and 2 both go to 3; from 3 and 7 the selection goes to 4
// while 7 stays.
TEST_F(Results, TheNextDriftSubLevelIsUnlockedButNeverPastIt) {
    struct Case {
        const char* why;
        int select, completed;            // stored before
        int selectAfter, completedAfter;  // stored after
    } cases[] = {
        {"the last sub-level: the same again", 9, 9, 9, 9},
        {"after a first completion of 0, which opened 1", 0, 1, 1, 1},
        {"a sub-level never won, skipped by the video", 2, 2, 3, 3},
        {"sub-levels opened further on stay open", 3, 7, 4, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Prefs::setInt(keys::missionCompleted, c.completed);
        ASSERT_TRUE(openAndStart("Level 21", c.select));
        popUp()->NextLevelDriftMode();
        EXPECT_EQ(Prefs::getInt(keys::missionSelect, 0), c.selectAfter);
        EXPECT_EQ(Prefs::getInt(keys::missionCompleted, 0), c.completedAfter);
        frames(1);
        EXPECT_EQ(SceneManager::activeScene().name(), "Level 21");
        EXPECT_EQ(LevelsManagement::missionSelected, c.selectAfter);
    }
    // The opened sub-level pays on its own completion.
    Prefs::setInt(keys::Coins, 0);
    // Moving on from sub-level 0 must leave missionCompleted at 1. Winning sub-level 1 is then a
    // first completion, which pays the coins and raises the value to 2.
    Prefs::setInt(keys::missionCompleted, 1);
    ASSERT_TRUE(openAndStart("Level 21", 0));
    popUp()->NextLevelDriftMode();
    frames(3);
    LevelsManagement* drift = kit::findLevelController<LevelsManagement>().get();
    ASSERT_NE(drift, nullptr);
    // Sets the count straight to the target instead of driving, then runs the completion check by
    // hand.
    drift->hittingobjects = drift->currentLevel()->levelTarget;
    drift->IsTaskComplete();
    EXPECT_TRUE(drift->ScoreAdded);
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), LevelsManagement::kCompletionCoins);
    EXPECT_EQ(Prefs::getInt(keys::missionCompleted, 0), 2);
}

// Two ranges of ten share one label: indexes 5 to 14 subtract 4 and 15 to 24 subtract 14, so 14
// and 24 both read 10. The drift scenes at 25 and 26 lie outside both ranges. The function is
// static, so no scene is opened.
TEST_F(Results, TheLevelLabelFollowsTheBuildIndex) {
    const std::pair<int, const char*> cases[] = {{5, "Current Level : 1"},  {14, "Current Level : 10"},
                                                 {15, "Current Level : 1"}, {24, "Current Level : 10"},
                                                 {25, ""},                  {26, ""}};
    for (auto& [index, label] : cases) EXPECT_EQ(scoringNew::levelLabelFor(index), label) << index;
}

// Follows one real completion: three diamonds at 1000 each pay 3000, which on top of the 250
// already held gives 3250. The panel opens about three seconds after LevelTarget(), hence the
// wait, and one more frame lets the tally write its lines. The spaces inside the strings are part
// of what is checked.
TEST_F(Results, TheCareerWinPanelTalliesTheDiamondsAndTheCoins) {
    Prefs::setInt(keys::LevelComplete, 1);
    Prefs::setInt(keys::Coins, 250);
    ASSERT_TRUE(openAndStart("Level 1"));
    ManagingLevel* level = kit::findLevelController<ManagingLevel>().get();
    level->hittingobjects = 3;
    level->LevelTarget();  // first completion: 3000 coins
    seconds(3.1);
    ASSERT_TRUE(panel(kit::PopUp::Win)->activeSelf());
    frames(1);
    EXPECT_EQ(winText("Current Level"), "Current Level : 1");
    EXPECT_EQ(winText("Level Points"), "Level Points:  3           X    1000=3000");
    EXPECT_EQ(winText("Total Points"), "Total Points:  3250");
    EXPECT_TRUE(winPart("Diamond")->activeSelf());
    EXPECT_FALSE(level->ScoreAdded);  // taken by the tally, which then stops writing the line
    EXPECT_FALSE(panel(kit::PopUp::Win)->getComponent<scoringNew>()->isPanelEnabled);
    // After ScoreAdded is taken the points line stands still, but the total is still read from the
    // preferences, so a changed wallet shows on the next frame.
    Prefs::setInt(keys::Coins, 99);
    frames(1);
    EXPECT_EQ(winText("Total Points"), "Total Points:  99");  // the total follows the wallet
}

// Stored progress of 20 makes this win a replay, so ScoreAdded stays false, yet the line still
// says 5000. Level 12 has build index 16, which gives label 2.
TEST_F(Results, TheTrickWinPanelShowsFiveThousandEvenOnAReplayThatPaidNothing) {
    Prefs::setInt(keys::LevelCompleteNew, 20);  // level 12 won before
    ASSERT_TRUE(openAndStart("Level 12"));
    ManagingLevel* level = kit::findLevelController<ManagingLevel>().get();
    level->hittingobjects = level->totalObj;
    level->LevelTarget();
    EXPECT_FALSE(level->ScoreAdded);
    seconds(3.1);
    frames(1);
    EXPECT_EQ(winText("Current Level"), "Current Level : 2");
    EXPECT_EQ(winText("Level Points"), "Level Points:  5000");
    EXPECT_FALSE(winPart("Diamond")->activeSelf());
}

// ScoreAdded is set by hand, so no coins are really paid and the total stays 7 in both passes. The
// flag decides only the spacing: one space after the colon when it is set, two when it is not.
TEST_F(Results, TheDriftWinPanelTalliesWithOneSpaceWhenItPaid) {
    for (bool paid : {true, false}) {
        SCOPED_TRACE(paid);
        Prefs::setInt(keys::Coins, 7);
        ASSERT_TRUE(openAndStart("Level 21", 0));
        LevelsManagement* drift = kit::findLevelController<LevelsManagement>().get();
        drift->ScoreAdded = paid;
        GameObject* win = panel(kit::PopUp::Win);
        EXPECT_FALSE(win->getComponent<scoringNew>()->enabled());  // the drift scene's own tally
        win->setActive(true);
        frames(1);
        EXPECT_EQ(winText("Current Level"), "Current Level : 1");  // "missionSelect" 0
        EXPECT_EQ(winText("Level Points"), paid ? "Level Points: 5000" : "Level Points:  5000");
        EXPECT_EQ(winText("Total Points"), "Total Points:  7");
    }
}

// The newer tally is switched off first, since both would write the same texts and compete for
// ScoreAdded. The loader is wired while the panel is hidden, so its text fields are set before it
// runs.
TEST_F(Results, TheOlderTallyGoesOnToTheNextLevelOnlyWhileTimeRuns) {
    ASSERT_TRUE(openAndStart("Level 1"));
    ManagingLevel* level = kit::findLevelController<ManagingLevel>().get();
    level->ScoreAdded = true;
    Prefs::setInt(keys::Coins, 3000);
    GameObject* win = panel(kit::PopUp::Win);
    auto* loader = win->addComponent<NextLevelLoader>();
    loader->LevelScore = winPart("Level Points")->getComponent<ui::Text>();
    loader->TotalScoringText = winPart("Total Points")->getComponent<ui::Text>();
    win->getComponent<scoringNew>()->setEnabled(false);
    Time::setTimeScale(0);
    win->setActive(true);
    frames(1);
    EXPECT_EQ(loader->LevelScore->text(), "3            X    1000=3000");
    EXPECT_EQ(loader->TotalScoringText->text(), "3000");
    // The advance is already pending but counts game time, so five seconds of frames at scale 0
    // must not move it or bring up the loading screen.
    seconds(5);  // time stands still: no advance
    EXPECT_EQ(SceneManager::activeScene().name(), "Level 1");
    EXPECT_EQ(engine.find("loading screen canvas 2(Clone)"), nullptr);
    loader->NextLevel();  // the same advance, not a second one
    Time::setTimeScale(1);
    seconds(3.1);
    // The scene arrives some frames after the delay ends, so the loop waits for the change but
    // gives up after 600 frames instead of hanging.
    for (int i = 0; i < 600 && SceneManager::activeScene().name() == "Level 1"; ++i) frames(1);
    EXPECT_EQ(SceneManager::activeScene().name(), "Level 2");  // build index 5 - 3, not "Level 6"
}

// Comparing the whole list checks the order as well and rules out extra messages. The probe is
// installed before the panel opens, because the requests go out during setActive, with no frame in
// between.
TEST_F(Results, TheFailPanelAsksForItsAdvertsWhenItOpens) {
    ASSERT_TRUE(openAndStart("Level 11"));
    AdProbe::install(engine);
    panel(kit::PopUp::TimeOver)->setActive(true);
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"ShowVideoUAds", "CacheInterstitialNew"}));
}

// Takes one scene from each kind of level and goes through its four panels by number. Only direct
// children of a panel are looked at, and those without a Button are passed over.
TEST_F(Results, EveryPanelButtonIsBound) {
    for (const char* scene : {"Level 1", "Level 15", "Level 21"}) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(openAndStart(scene));
        for (int p = 0; p < 4; ++p) {
            GameObject* panelObject = panel(static_cast<kit::PopUp>(p));
            for (const auto& child : panelObject->children()) {
                if (auto* b = child->getComponent<ui::Button>()) {
                    EXPECT_FALSE(b->onClick.empty()) << child->path();
                }
            }
        }
    }
}
