// The mission list and the mission run, as shipped: the list's opening index, locks, totals,
// percentages and stars; the run's pickups, completion rules, the once-only mission count, the
// time bonus, the fail panel; and a mission won by driving the real car round its course.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <regex>

#include "engine/audio/audio_source.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/chase_driver.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/missions/mission_select.hpp"
#include "game/missions/money_collection.hpp"
#include "game/objects/directional_arrow.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// The path of the missions panel from the scene root; the paths that at() takes are relative to
// it.
constexpr const char* kList = "Menu Hub/Menu Canvas/Missions Panel";

// "Main Menu New" opened on the list, with the mission scene behind PLAY as an empty stand-in.
struct MissionList : ::testing::Test, GameFixture {
    MissionList() {
        config("probe.timeout_seconds", "0.2");
        Prefs::setInt(keys::RatePopUp, 10);
        // Marks the rating as dealt with, so that no rate panel opens over the list.
        Prefs::setInt(keys::rate, 1);
        buildList({file(1, "Main Menu", "menus/main_menu.json"), file(2, "Main Menu New", "menus/main_menu_new.json"),
                   code(3, "Cash Hunt", [](Scene&) {})});
    }
    void openList() { open(2); }
    // A missing object throws with its path, so a renamed scene object is reported by name instead
    // of ending in a null dereference.
    GameObject* at(const std::string& path) {
        GameObject* o = engine.activeScene().findPath(std::string(kList) + "/" + path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    MissionSelect* list() { return engine.activeScene().findPath(kList)->getComponent<MissionSelect>(); }
    std::string text(const std::string& path) { return at(path)->getComponent<ui::Text>()->text(); }
    void press(const std::string& path) { at(path)->getComponent<ui::Button>()->click(); }
    // The lock icon and the play button are read separately, because the list has to change both
    // together.
    bool locked() { return at("Mission Card/Picture/Lock")->activeSelf(); }
    bool playable() { return at("Mission Card/Play")->getComponent<ui::Button>()->interactable; }
    // A star counts as lit when its red channel is full. The five stars must agree; a mixed row
    // fails the test and reads as not lit.
    bool starsLit() {
        bool all = true, none = true;
        for (int i = 1; i <= 5; ++i) {
            bool lit = at("Mission Card/Stars/Star " + std::to_string(i))->getComponent<ui::Image>()->color.r == 1;
            all = all && lit;
            none = none && !lit;
        }
        EXPECT_TRUE(all || none) << "the five stars differ";
        return all;
    }
};

// Commas go in every three digits from the right, and the sign is not counted as a digit. Zero
// gives an empty text, not "0". LLONG_MIN has no positive counterpart in a long long, so code that
// simply negated the value first would overflow on it.
TEST(MissionFormat, TotalsGroupDigitsAndZeroIsEmpty) {
    struct Case {
        long long value;
        const char* text;
    } cases[] = {{0, ""},         {7, "7"},           {999, "999"},         {1000, "1,000"},
                 {1234, "1,234"}, {12345, "12,345"},  {123456, "123,456"},  {1234567, "1,234,567"},
                 {-1234, "-1,234"}, {INT_MAX, "2,147,483,647"}, {LLONG_MIN, "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) EXPECT_EQ(MissionSelect::groupDigits(c.value), c.text) << c.value;
}

// The list opens at the whole part of the stored mission count: 2.9 opens index 2. The percentage
// is worked out in float and printed as it comes, so 2.9 of 5 reads "58.000004%" and 1 of 3 reads
// "33.333336%".
TEST_F(MissionList, OpensOnTheFirstMissionNotAchievedWithTotalsPercentAndStars) {
    struct Case {
        float count, total;
        int cash, bounty, index;
        const char *name, *percent, *cashText, *bountyText;
        int starKey;  // the mission whose star key is set; -1 for none
        bool lit;
    } cases[] = {
        {0, 5, 0, 0, 0, "Cash Hunt", "0%", "", "", -1, false},
        {1, 5, 12345, 7, 1, "Bounty Collection", "20%", "12,345", "7", 0, false},
        {2.9f, 5, 1000, 1000, 2, "Survival of Fastest", "58.000004%", "1,000", "1,000", 2, true},
        {4, 5, 0, 12, 4, "Mega Mission", "80%", "", "12", 4, true},
        // All achieved: the stored index is one past the list; the last mission shows, lit.
        {5, 5, 70000, 10, 5, "Mega Mission", "100%", "70,000", "10", 4, true},
        {1, 3, 0, 0, 1, "Bounty Collection", "33.333336%", "", "", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A star key left from an earlier case would light the wrong mission, so the store is
        // emptied and only this case's values are written.
        engine.prefs().deleteAll();
        Prefs::setInt(keys::rate, 1);
        Prefs::setFloat(keys::countMission, c.count);
        Prefs::setFloat(keys::TotalMission, c.total);
        Prefs::setInt(keys::Cash, c.cash);
        Prefs::setInt(keys::Bounty, c.bounty);
        // The stars go by the shown mission's own key. In the second case the key of mission 0 is
        // set while mission 1 is on the card, so its stars stay dark.
        if (c.starKey >= 0) Prefs::setInt(keys::MissionComplete(c.starKey), 1);
        openList();
        ASSERT_TRUE(engine.activeScene().findPath(kList)->activeInHierarchy());
        EXPECT_EQ(list()->missionIndex, c.index);
        EXPECT_EQ(text("Mission Card/Picture/Name"), c.name);
        EXPECT_EQ(text("Totals/Achieved/Value"), c.percent);
        EXPECT_EQ(text("Totals/Cash/Value"), c.cashText);
        EXPECT_EQ(text("Totals/Bounties/Value"), c.bountyText);
        EXPECT_FALSE(locked());
        EXPECT_TRUE(playable());
        EXPECT_EQ(starsLit(), c.lit);
    }
}

// With one mission achieved the list opens at index 1. An index up to the stored count can be
// played and anything above it is locked, so 0 and 1 are open while 2 to 4 are not. Stepping past
// either end stays at 0 or 4.
TEST_F(MissionList, LaterMissionsAreLockedUntilTheOneBeforeIsAchievedAndTheEndsClamp) {
    Prefs::setFloat(keys::countMission, 1);
    Prefs::setInt(keys::MissionComplete(0), 1);
    openList();
    struct Step {
        const char* control;
        int index;
        bool locked, lit;
    } steps[] = {
        {"Previous", 0, false, true},  {"Previous", 0, false, true}, {"Next", 1, false, false},
        {"Next", 2, true, false},      {"Next", 3, true, false},     {"Next", 4, true, false},
        {"Next", 4, true, false},  // the last stays the last
    };
    for (const Step& s : steps) {
        press(std::string("Mission Card/") + s.control);
        EXPECT_EQ(list()->missionIndex, s.index);
        // Each step stores the shown index at once, even for a locked mission; what keeps a locked
        // one from starting is the play button.
        EXPECT_EQ(Prefs::getInt(keys::missionSelect, -1), s.index);
        EXPECT_EQ(locked(), s.locked) << s.index;
        EXPECT_EQ(playable(), !s.locked) << s.index;
        EXPECT_EQ(starsLit(), s.lit) << s.index;
        EXPECT_EQ(text("Mission Card/Picture/Name"), MissionSelect::missionTitle(s.index));
    }
    // A locked mission cannot be started: its button does nothing.
    press("Mission Card/Play");
    // Two frames give a wrongly started load time to show its canvas before the check.
    frames(2);
    EXPECT_EQ(engine.find("loading screen canvas(Clone)"), nullptr);
    list()->ChangeMission(INT_MIN);  // no step from a scene overflows the index
    EXPECT_EQ(list()->missionIndex, 0);
}

// With all five missions achieved the list's index is 5, one past the end. PLAY has to store 4,
// because the mission scene reads this key to choose its course.
TEST_F(MissionList, PlayLoadsTheMissionSceneWithTheClampedIndexAndBackShowsTheModes) {
    Prefs::setFloat(keys::countMission, 5);
    openList();
    press("Mission Card/Play");
    EXPECT_EQ(Prefs::getInt(keys::missionSelect, -1), 4);
    ASSERT_NE(engine.find("loading screen canvas(Clone)"), nullptr);
    // Loading runs in the background, so the test waits for the scene's name and gives up after
    // 300 frames.
    for (int i = 0; i < 300 && engine.activeScene().name() != "Cash Hunt"; ++i) frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Cash Hunt");

    openList();
    press("Back");
    EXPECT_EQ(Prefs::getInt(keys::Back, 0), 1);
    frames(2);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu New");
    // The same scene is opened again, but the "Back" flag brings it up on the modes with the list
    // hidden.
    EXPECT_FALSE(engine.activeScene().findPath(kList)->activeInHierarchy());
    EXPECT_TRUE(engine.activeScene().findPath("Menu Hub/Menu Canvas/Mode Panel")->activeInHierarchy());
    openList();  // any other arrival opens on the list again
    EXPECT_TRUE(engine.activeScene().findPath(kList)->activeInHierarchy());
}

// In this key 1 mutes and 0 unmutes, the reverse of the "Sound" key, where 1 is on. Any other
// value leaves the volume as it was, whether that is 0.5 or 0.
TEST_F(MissionList, TheSoundSettingMutesUnmutesOrLeavesTheVolume) {
    struct Case {
        int stored;
        float before, after;
    } cases[] = {{1, 1, 0}, {0, 0, 1}, {7, 0.5f, 0.5f}, {-1, 0, 0}};
    for (const Case& c : cases) {
        Prefs::setInt(keys::SoundManagement, c.stored);
        Prefs::setInt(keys::Sound, 1);
        openList();
        // The starting volume is set after the scene has opened, since the menu sets the volume
        // from "Sound" on its own start.
        AudioListener::setVolume(c.before);
        // Switching the list off and on makes it apply its sound setting again, this time from the
        // volume just set.
        list()->gameObject().setActive(false);
        list()->gameObject().setActive(true);
        EXPECT_EQ(AudioListener::volume(), c.after) << c.stored;
    }
}

// A bad count is read as 0 missions. A bad total is read as 5, so 2 achieved gives 40% instead of
// a division by zero. NaN and 1e30 matter most: neither fits an int, and converting them to an
// index would be undefined.
TEST_F(MissionList, DamagedStoredCountsAreLoggedAndReadSafely) {
    struct Case {
        float count, total;
        const char* error;
        int index;
        const char* percent;
    } cases[] = {
        {-3, 5, "\"countMission\" is damaged", 0, "0%"},
        {NAN, 5, "\"countMission\" is damaged", 0, "0%"},
        {1e30f, 5, "\"countMission\" is damaged", 0, "0%"},
        {2, 0, "\"TotalMission\" is damaged", 2, "40%"},
        {2, -INFINITY, "\"TotalMission\" is damaged", 2, "40%"},
    };
    for (const Case& c : cases) {
        Prefs::setFloat(keys::countMission, c.count);
        Prefs::setFloat(keys::TotalMission, c.total);
        expectError(c.error);
        openList();
        // Errors are settled case by case, so a message missing in one case cannot be made up for
        // by another.
        checkErrors();
        EXPECT_EQ(list()->missionIndex, c.index);
        EXPECT_FALSE(locked());
        EXPECT_EQ(text("Totals/Achieved/Value"), c.percent);
    }
}

// ---------------------------------------------------------------- the run

struct MissionRun : ::testing::Test, LevelPlay {
    // Set by start() and good until the next scene opens. A test that starts a second run gets the
    // new scene's object here.
    MoneyCollection* run = nullptr;
    // Opens the mission scene with `mission` stored as the chosen index and car 0. The two frames
    // let the scene set itself up before the run is looked up; they also come off the countdown,
    // which the timing test allows for.
    void start(int mission) {
        ASSERT_TRUE(open("Cash Hunt", 0, mission));
        frames(2);
        run = findObjectOfType<MoneyCollection>();
        ASSERT_NE(run, nullptr);
    }
    GameObject* obj(const std::string& path) {
        GameObject* o = engine.activeScene().findPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    // The outcome is read from the two panels, so the tests see what a player would see and not an
    // internal flag.
    bool won() { return run->LevelCompletePanel->activeSelf(); }
    bool failed() { return run->LevelFailPanel->activeSelf(); }
    std::string hud(const char* what) { return obj(std::string("Mission HUD/Cash Box/") + what)->getComponent<ui::Text>()->text(); }
    // A pickup of the mission's course, by tag: made in code, so a test picks exactly what it meets.
    GameObject* pickup(const char* tag) {
        // The object carries just a name and a tag. Tests hand it to collect() themselves, which
        // leaves driving and trigger contacts out of the matter.
        GameObject* o = engine.createObject(std::string(tag) + " pickup");
        o->setTag(tag);
        return o;
    }
};

// The amount paid is not always the number in the tag: "Cash1500" pays 2500, "Cash2000" pays 5000
// and "Cash2500" pays 10000. Both timer tags add 30 s. An object with another tag pays nothing and
// stays visible.
TEST_F(MissionRun, EachPickupPaysItsAmountOnScreenAndIntoTheStoredTotals) {
    struct Case {
        const char* tag;
        int cash, bounties, timers;
        bool hidden;
    } cases[] = {
        {"Cash500", 500, 0, 0, true},    {"Cash1000", 1000, 0, 0, true},   {"Cash1500", 2500, 0, 0, true},
        {"Cash2000", 5000, 0, 0, true},  {"Cash2500", 10000, 0, 0, true},  {"Cash5000", 10000, 0, 0, true},
        {"Cash10000", 10000, 0, 0, true}, {"Timer", 0, 0, 1, true},        {"Time2", 0, 0, 1, true},
        {"Bounty", 0, 1, 0, true},       {"Untagged", 0, 0, 0, false},     {"Chaser", 0, 0, 0, false},
    };
    // Mission 1 asks for 35000 and 12 bounties. The pickups below pay 39000 in all but bring a
    // single bounty, so the run stays open to the end.
    start(1);
    // The stored totals start above zero so that they differ from the on-screen ones; a pickup has
    // to add to both, not copy one into the other.
    Prefs::setInt(keys::Cash, 100);
    Prefs::setInt(keys::Bounty, 3);
    int cash = 0, bounties = 0, timers = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The clock is read before each pickup, so the check sees the 30 s added by this one
        // alone.
        float clock = run->_gametimerInstance->gameTimer;
        GameObject* p = pickup(c.tag);
        run->collect(*p);
        cash += c.cash;
        bounties += c.bounties;
        timers += c.timers;
        EXPECT_EQ(MoneyCollection::onscreencash, cash);
        EXPECT_EQ(MoneyCollection::bounties, bounties);
        EXPECT_EQ(run->timerCounter, timers);
        EXPECT_EQ(Prefs::getInt(keys::Cash, 0), 100 + cash);
        EXPECT_EQ(Prefs::getInt(keys::Bounty, 0), 3 + bounties);
        EXPECT_FLOAT_EQ(run->_gametimerInstance->gameTimer, clock + 30.0f * c.timers);
        EXPECT_EQ(p->activeSelf(), !c.hidden);
        // Whatever was met, the cash and target texts are fresh.
        EXPECT_EQ(hud("Cash"), "$  " + std::to_string(cash));
        EXPECT_EQ(hud("Target"), "Target: $35000");
        EXPECT_EQ(hud("Bounties"), std::to_string(bounties) + "/12");
    }
    EXPECT_FALSE(won());
}

// Cash is needed everywhere; missions 1, 2 and 4 also ask for bounties, and 2 and 4 for timers.
// Most losing cases miss one target by one, such as 34999 of 35000. Plenty of something else does
// not make up for it: mission 0 fails on 14999 despite 12 bounties and 7 timers.
TEST_F(MissionRun, EachMissionCompletesExactlyWhenItsTargetsAreMet) {
    struct Case {
        int mission, cash, bounties, timers;
        bool wins;
        bool bountyIcon;
    } cases[] = {
        {0, 15000, 0, 0, true, false},   {0, 14999, 12, 7, false, false},
        {1, 35000, 12, 0, true, true},   {1, 35000, 11, 9, false, true},  {1, 34999, 12, 0, false, true},
        {2, 50000, 12, 7, true, true},   {2, 50000, 12, 6, false, true},  {2, 50000, 11, 7, false, true},
        {3, 60000, 0, 0, true, false},   {3, 59999, 20, 9, false, false},
        {4, 70000, 10, 5, true, true},   {4, 70000, 10, 4, false, true},  {4, 69999, 10, 5, false, true},
        {4, 70000, 9, 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mission " << c.mission << " " << c.cash << "/" << c.bounties << "/"
                                          << c.timers);
        engine.prefs().deleteAll();
        start(c.mission);
        EXPECT_EQ(obj("Mission HUD/Cash Box/Bounty Icon")->activeSelf(), c.bountyIcon);
        // The course of the chosen mission is the one switched on; another left active would offer
        // pickups that belong to a different mission.
        for (int k = 0; k < MoneyCollection::kMissionCount; ++k)
            EXPECT_EQ(obj("Mission " + std::to_string(k))->activeSelf(), k == c.mission);
        // The counters are written directly, without pickups, and the next frame's check has to
        // judge them.
        MoneyCollection::onscreencash = c.cash;
        MoneyCollection::bounties = c.bounties;
        run->timerCounter = c.timers;
        frames(1);
        EXPECT_EQ(won(), c.wins);
        // Winning freezes the game, and the count and the mission's star key are written in the
        // same frame. A run that falls short leaves time running and both keys untouched.
        EXPECT_EQ(Time::timeScale(), c.wins ? 0.0f : 1.0f);
        EXPECT_EQ(Prefs::getFloat(keys::countMission, 0), c.wins ? 1.0f : 0.0f);
        EXPECT_EQ(Prefs::getInt(keys::MissionComplete(c.mission), 0), c.wins ? 1 : 0);
        if (c.wins) {
            EXPECT_EQ(MoneyCollection::onscreencash, 0);  // the run is over: it cannot count again
            EXPECT_EQ(AudioListener::volume(), 0.0f);
        }
    }
}

// The count goes up only when it is not above the mission's index. From 1, winning mission 1 gives
// 2, while winning mission 0 again leaves 1. From 3, replaying mission 1 leaves 3, and from 5
// nothing goes higher.
TEST_F(MissionRun, TheMissionCountRisesOnceAndOnlyForAMissionNotYetAchieved) {
    struct Case {
        float stored;
        int mission;
        float after;
    } cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 2}, {3, 1, 3}, {4, 4, 5}, {5, 4, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stored << " then mission " << c.mission);
        Prefs::setFloat(keys::countMission, c.stored);
        start(c.mission);
        // These values are beyond the targets of every mission, so each case is won on the next
        // frame and the stored count alone makes the difference.
        MoneyCollection::onscreencash = 100000;
        MoneyCollection::bounties = 20;
        run->timerCounter = 10;
        frames(1);
        ASSERT_TRUE(won());
        Time::setTimeScale(1);  // even with time running on, the run is spent
        frames(30);
        EXPECT_EQ(Prefs::getFloat(keys::countMission, -1), c.after);
    }
}

// The scene and the rules treat a bad index differently: the scene falls back to the last course
// so that there is something to drive, but no goal is borrowed with it, so the run cannot be won.
TEST_F(MissionRun, AnIndexThatIsNoMissionNeverCompletes) {
    start(9);  // the drift levels share the key
    EXPECT_TRUE(obj("Mission 4")->activeSelf());  // the last group stands in
    // More than any mission asks for, so only the index can be what prevents a win.
    MoneyCollection::onscreencash = 1000000;
    MoneyCollection::bounties = 100;
    run->timerCounter = 100;
    frames(2);
    EXPECT_FALSE(won());
    EXPECT_EQ(Prefs::getFloat(keys::countMission, 0), 0.0f);
}

// Losing keeps what was earned but not the run itself: the stored cash stays, while the on-screen
// cash goes back to 0 and the mission count does not move.
TEST_F(MissionRun, TheCountdownEndingShowsTheFailPanelKeepsTheTotalsAndCountsNothing) {
    Prefs::setFloat(keys::countMission, 2);
    start(0);
    run->AiCar->setActive(false);  // left standing, the car would be pushed through the course
    GameTimerScript* timer = run->_gametimerInstance.get();
    // The mission starts with 90 s, and start() has already used two frames of 1/60 s.
    EXPECT_NEAR(timer->gameTimer, 90 - 2 / 60.0, 0.02);
    // This pays 5000, well below the 15000 that would win mission 0 and end the run early.
    run->collect(*pickup("Cash2000"));
    run->collect(*pickup("Timer"));  // +30 s: the countdown now ends 30 s later
    // The time allowed is now 90 + 30 = 120 s. With the two frames from start(), 119.5 s more
    // comes to about 119.53, just short of it; the further second below takes it to about 120.53
    // and past the end.
    seconds(119.5);
    EXPECT_FALSE(failed());
    EXPECT_EQ(Time::timeScale(), 1.0f);
    seconds(1);
    EXPECT_TRUE(failed());
    EXPECT_FALSE(won());
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_EQ(MoneyCollection::onscreencash, 0);
    EXPECT_EQ(Prefs::getInt(keys::Cash, 0), 5000);
    EXPECT_EQ(Prefs::getFloat(keys::countMission, 0), 2.0f);
    // A late 15000 changes nothing: the failed run is cleared every frame.
    MoneyCollection::onscreencash = 15000;
    // 15000 is exactly the target of mission 0. Time stands still but frames still run, so without
    // the repeated clearing this value would win a failed run.
    frames(1);
    EXPECT_FALSE(won());
    // MISSIONS on the fail panel gives time back on the way to the list.
    obj("Mission Panels/Mission Fail Panel/Box/Missions")->getComponent<ui::Button>()->click();
    // Time runs again before the scene has switched; a scale left at 0 would carry over and freeze
    // the menu.
    EXPECT_EQ(Time::timeScale(), 1.0f);
    frames(1);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu New");
}

// The cash and bounty counters are static and so outlive the scene. The new run has to reset them,
// or it would start with the 10000 and the bounty collected here.
TEST_F(MissionRun, ASecondRunStartsFromZeroAndTheHudAndChaserAreSetUp) {
    start(2);
    run->collect(*pickup("Cash10000"));
    run->collect(*pickup("Bounty"));
    // Leaving a paused run is the hard case: the restarted scene must also set the time scale back
    // to 1.
    run->onClickPause();
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(obj("Pause Canvas/Pause Panel")->activeSelf());
    start(2);  // restarted
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(MoneyCollection::onscreencash, 0);
    EXPECT_EQ(MoneyCollection::bounties, 0);
    EXPECT_EQ(run->timerCounter, 0);
    EXPECT_EQ(hud("Target"), "Target: $50000");
    EXPECT_EQ(hud("Bounties"), "0/12");
    EXPECT_TRUE(obj("Mission HUD/Cash Box/Bounties")->activeSelf());
    EXPECT_TRUE(obj("Mission HUD/Cash Box/Cash Caption")->activeSelf());
    // The date changes from day to day, so only its form is checked: a leading space, a two-digit
    // day, the month as a word and a four-digit year, separated by dots.
    EXPECT_TRUE(std::regex_match(hud("Date"), std::regex(" [0-9]{2}\\.[A-Z][a-z]+\\.[0-9]{4}"))) << hud("Date");
    // The chaser goes after the car the spawner put in.
    ASSERT_TRUE(run->AiCar);
    EXPECT_EQ(run->AiCar->tag(), tags::Chaser);
    // The target has to be the very car that was spawned, which does not exist until the vehicle
    // menu has put it in the scene.
    EXPECT_EQ(run->AiCar->getComponentInChildren<ChaseDriver>()->target.get(), menu()->newVehicle.get());
}

// One marker object is moved from pickup to pickup, always to the nearest one left, and the arrow
// points at the marker. A taken pickup is an inactive child of the course.
TEST_F(MissionRun, TheGuidanceArrowIsLedToTheNearestPickupLeft) {
    start(0);
    GameObject* marker = run->nextPickupMarker.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->tag(), tags::PickUp);
    GameObject* course = run->missionGet.at(0).get();
    // Works out the expected pickup independently of the run: the active child of the course
    // closest to the car. It reads the car's position on each call, so it is right after a frame
    // has moved the car too.
    auto nearestLeft = [&] {
        const Vec3 at = menu()->newVehicle->transform().position();
        GameObject* best = nullptr;
        for (int i = 0; i < course->childCount(); ++i) {
            GameObject* p = course->child(i);
            if (p->activeSelf() && (!best || (p->transform().position() - at).length() <
                                                 (best->transform().position() - at).length()))
                best = p;
        }
        return best;
    };
    GameObject* first = nearestLeft();
    ASSERT_NE(first, nullptr);
    EXPECT_LT((marker->transform().position() - first->transform().position()).length(), 1e-3f);
    run->collect(*first);  // taken: the marker moves on to the next nearest
    // collect() hides the pickup at once, but the marker moves on during the next frame.
    frames(1);
    GameObject* second = nearestLeft();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_LT((marker->transform().position() - second->transform().position()).length(), 1e-3f);
    // The arrow in the mission scene follows the marker.
    auto* arrow = findObjectOfType<DirectionalArrowScript>();
    ASSERT_NE(arrow, nullptr);
    // The arrow holds the marker's transform and not a pickup's, so it needs no new target when a
    // pickup is taken.
    EXPECT_EQ(arrow->Target.get(), &marker->transform());
}

// Mission 0 has no bounty target, so a "0/0" count would mean nothing; both the text and its icon
// are hidden.
TEST_F(MissionRun, AMissionWithoutBountiesShowsNoBountyCount) {
    start(0);
    EXPECT_FALSE(obj("Mission HUD/Cash Box/Bounties")->activeSelf());
    EXPECT_FALSE(obj("Mission HUD/Cash Box/Bounty Icon")->activeSelf());
}

// A negative total is logged and treated as 0, so the 500 pickup leaves 500 and not 460. At the
// largest int, one bounty more must not wrap round to a negative number, which the next read would
// take for damage.
TEST_F(MissionRun, ADamagedStoredTotalStartsAgainAndAFullOneStopsAtTheTop) {
    start(0);
    Prefs::setInt(keys::Cash, -40);
    expectError("the stored total \"Cash\" is damaged");
    run->collect(*pickup("Cash500"));
    checkErrors();
    EXPECT_EQ(Prefs::getInt(keys::Cash, 0), 500);
    Prefs::setInt(keys::Bounty, INT_MAX);
    run->collect(*pickup("Bounty"));
    EXPECT_EQ(Prefs::getInt(keys::Bounty, 0), INT_MAX);
}

// A small steering controller on the car's keys and the pad's stick: it heads for the next
// pickup of the course still standing, with throttle held up to a cornering speed. The
// car takes the pickups by driving through them; the run sees them through its own trigger
// entries, and each mission is won inside the 90 s countdown (time bonuses aside).
TEST_F(MissionRun, ADriverWinsEveryMissionByDrivingThroughItsPickups) {
    for (int mission = 0; mission < MoneyCollection::kMissionCount; ++mission) {
        SCOPED_TRACE(::testing::Message() << "mission " << mission);
        engine.prefs().deleteAll();
        // The stored count equals the mission's index, as if the earlier ones had been won, so a
        // win has to raise it to exactly one more.
        Prefs::setFloat(keys::countMission, static_cast<float>(mission));
        start(mission);
        GameObject* group = obj("Mission " + std::to_string(mission));
        ASSERT_NE(car(), nullptr);
        int frame = 0;
        // The lowest height is tracked from a start well above the road; a car that fell through
        // the ground would pull it below zero and fail the check after the drive.
        float lowest = 10;
        // At 60 frames a second this gives the driver 85 s, five less than the countdown, so a car
        // that gets stuck ends the loop even if neither panel opens.
        for (; frame < 60 * 85 && !won() && !failed(); ++frame) {
            Vec3 p = car()->transform().position();
            lowest = std::min(lowest, p.y);
            GameObject* next = nullptr;
            // Takes the first pickup still standing in the order of the course, not the nearest,
            // so the car follows the course the way it was laid out.
            for (const auto& k : group->children())
                if (k->activeSelf()) {
                    next = k.get();
                    break;
                }
            if (!next) break;
            Vec3 fwd = car()->transform().forward();
            Vec3 to = next->transform().position() - p;
            // Both angles are measured from +z towards +x, as a yaw is, so their difference can be
            // used directly as a steering error.
            float heading = std::atan2(fwd.x, fwd.z), bearing = std::atan2(to.x, to.z);
            // remainder() brings the error into the range from -pi to pi, so the car turns the
            // shorter way. A heading of 3.0 and a bearing of -3.0 differ by -6.0, which becomes a
            // right turn of about 0.28.
            float err = std::remainder(bearing - heading, 2 * 3.14159265f);
            // Steering grows with the error and reaches full lock at half a radian, about 29
            // degrees.
            Input::setAxis("Horizontal", std::clamp(err * 2.0f, -1.0f, 1.0f));
            // The throttle is released at a speed of 20 and pressed again below it, which keeps
            // the car slow enough for the bends.
            key("w", car()->speed() < 20);
            frames(1);
        }
        // Held keys and axes live in the global input state, so they are let go here; otherwise
        // the next mission would start with the throttle down.
        key("w", false);
        Input::setAxis("Horizontal", 0);
        EXPECT_TRUE(won());
        EXPECT_FALSE(failed());
        EXPECT_LT(frame / 60.0f, 85.0f);
        EXPECT_GT(lowest, 0.0f);  // on the ground all along
        const MoneyCollection::Goal& g = *MoneyCollection::goal(mission);
        // At least, not exactly: the course may pay more than the goal before the win is noticed.
        // The store was emptied for this mission, so the totals come from this drive alone.
        EXPECT_GE(Prefs::getInt(keys::Cash, 0), g.cash);
        EXPECT_GE(Prefs::getInt(keys::Bounty, 0), g.bounties);
        EXPECT_EQ(Prefs::getFloat(keys::countMission, 0), mission + 1.0f);
        EXPECT_EQ(Prefs::getInt(keys::MissionComplete(mission), 0), 1);
    }
}

}  // namespace
