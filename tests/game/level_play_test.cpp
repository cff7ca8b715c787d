// The pause panel and the level countdown.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/game_timer_script.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/pause_panel.hpp"
#include "game_fixture.hpp"
#include "message_probe.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// The fixture adds a countdown builder and a text reader to GameFixture. The listener volume is
// set through static calls, so it would outlast a test that muted it; the destructor puts it back
// to full for whichever test runs next.
struct LevelPlay : ::testing::Test, GameFixture {
    ~LevelPlay() override { AudioListener::setVolume(1); }
    // A level with a countdown of `seconds` (its text in "Timer Text").
    GameTimerScript* timer(float seconds) {
        // The text is a child of the timer object, and both fields are filled in before the caller
        // steps a frame, so the first update already has its text and its starting time.
        GameObject* o = engine.createObject("Timer");
        auto* text = engine.activeScene().createObject("Timer Text", o)->addComponent<ui::Text>();
        auto* t = o->addComponent<GameTimerScript>();
        t->gameTimerText = text;
        t->gameTimer = seconds;
        return t;
    }
    static std::string shown(GameTimerScript* t) { return t->gameTimerText->text(); }
};

// Both parts are cut, not rounded: 59.99 gives 59 seconds. Hours drop out of the minutes: 7325 s
// is 122 whole minutes and 5 s, and 122 modulo 60 leaves "02:05"; 3660 s is 61 minutes and shows
// "01:00".
TEST(GameTimerFormat, WholeMinutesModuloAnHourAndWholeSeconds) {
    struct Case {
        float left;
        const char* text;
        int minutes, seconds;
    } cases[] = {{74.98f, "01:14", 1, 14}, {60.5f, "01:00", 1, 0},     {3660, "01:00", 1, 0},
                 {0, "00:00", 0, 0},        {59.99f, "00:59", 0, 59}, {3599.5f, "59:59", 59, 59},
                 {7325, "02:05", 2, 5}};
    for (const Case& c : cases) {
        // No case expects -1, so an output that format() leaves unwritten fails the check.
        int m = -1, s = -1;
        EXPECT_EQ(GameTimerScript::format(c.left, m, s), c.text) << c.left;
        EXPECT_EQ(m, c.minutes) << c.left;
        EXPECT_EQ(s, c.seconds) << c.left;
    }
}

TEST_F(LevelPlay, ACountdownRunsInGameTimeAndEndsOnce) {
    GameTimerScript* t = timer(75);
    engine.step(0.02);
    EXPECT_EQ(shown(t), "01:14");  // 74.98 left
    // 724 frames of 0.02 s take 14.48 s off 74.98, which leaves 60.5. The tolerance below allows
    // for the rounding gathered over 725 float subtractions.
    frames(724, 0.02);
    EXPECT_EQ(shown(t), "01:00");  // 60.5 left
    EXPECT_NEAR(t->gameTimer, 60.5f, 5e-3f);
    // A pause freezes it.
    Time::setTimeScale(0);
    frames(120);
    EXPECT_NEAR(t->gameTimer, 60.5f, 5e-3f);
    Time::setTimeScale(1);
    // 3100 frames are 62 s, more than the 60.5 left, so the timer has to stop at exactly 0 and not
    // run on below it.
    frames(3100, 0.02);
    EXPECT_EQ(shown(t), "00:00");
    EXPECT_EQ(t->gameTimer, 0);
    EXPECT_TRUE(t->isGameOver);
    // Once handled it stays at zero; time added later counts down again.
    t->isGameOver = false;
    // The end is reported when the countdown reaches zero, not for as long as it stands there;
    // otherwise a cleared flag would be set again on the next frame.
    frames(30);
    EXPECT_FALSE(t->isGameOver);
    t->gameTimer = 30;
    // Sixty frames of the default 1/60 s take one second off 30. One frame more drops the timer
    // below 29, which the cut seconds show as "00:28".
    frames(60);
    EXPECT_EQ(shown(t), "00:29");
    // Text or string written elsewhere in the same second shows the countdown again next frame.
    frames(1);
    ASSERT_EQ(shown(t), "00:28");
    t->timerString = "x";
    t->gameTimerText->setText("y");
    // This frame stays within the same displayed second. A script that rewrote its text only when
    // the second changed would leave "x" and "y" standing.
    frames(1);
    EXPECT_EQ(t->timerString, "00:28");
    EXPECT_EQ(shown(t), "00:28");
}

// A timer that starts at zero counts as not running, unlike one that has counted down to zero: it
// neither ends the game nor touches its text.
TEST_F(LevelPlay, ACountdownOfZeroNeverRuns) {
    GameTimerScript* t = timer(0);
    t->gameTimerText->setText("--:--");
    frames(120);
    EXPECT_FALSE(t->isGameOver);
    EXPECT_EQ(shown(t), "--:--");
}

TEST_F(LevelPlay, TheDriftSceneTakesTheChosenSubLevelsCountdown) {
    // The stored index picks the second record, whose countdown is 65 s. The timers start at 999,
    // which is in neither record, so the result shows whether a record was applied.
    Prefs::setInt(keys::missionSelect, 1);
    auto driftScene = [](Scene& s) {
        auto* lm = s.createObject("LevelManager")->addComponent<LevelsManagement>();
        lm->levelData = {LevelData{{}, {}, 400, 60}, LevelData{{}, {}, 550, 65}};
        GameObject* o = s.createObject("Timer");
        o->addComponent<GameTimerScript>()->gameTimer = 999;
    };
    auto other = [](Scene& s) { s.createObject("Timer")->addComponent<GameTimerScript>()->gameTimer = 999; };
    engine.setBuildList({{25, "Level 21", [=](std::string&) { return makeCodeScene(driftScene); }},
                         {26, "Drift Mode", [=](std::string&) { return makeCodeScene(other); }}});
    struct Case {
        const char* scene;
        float expected;
    } cases[] = {{"Level 21", 65}, {"Drift Mode", 999}};  // the free drift scene has no records
    expectError("the scene has no VehicleMenu");  // this drift scene holds only its records
    for (const Case& c : cases) {
        engine.loadScene(c.scene);
        engine.step(0.02);  // switches at the end of this frame
        // The second step is the new scene's first frame, and it already counts down, hence the
        // 0.02 taken off the expected time.
        engine.step(0.02);
        auto* t = engine.find("Timer")->getComponent<GameTimerScript>();
        EXPECT_NEAR(t->gameTimer, c.expected - 0.02f, 1e-3f) << c.scene;
    }
}

// A setting that was never written counts as on. Each press must flip both icons, the stored value
// and the volume together, and a second press brings back the state the panel opened with.
TEST_F(LevelPlay, TheSoundSwitchIsStoredAndMutesEverything) {
    struct Case {
        int stored;  // -1: never written
        bool onShown;
        float volume;
    } cases[] = {{-1, true, 1}, {1, true, 1}, {0, false, 0}};
    for (const Case& c : cases) {
        engine.prefs().deleteAll();
        if (c.stored >= 0) Prefs::setInt(keys::Sound, c.stored);
        // Half volume is the result of no case, so a panel that left the volume alone would fail.
        AudioListener::setVolume(0.5f);
        GameObject* panel = engine.createObject("Pause Panel");
        // The panel is built switched off, so that it first becomes active with both icon fields
        // already set.
        panel->setActive(false);
        GameObject* on = engine.activeScene().createObject("Sound On", panel);
        GameObject* off = engine.activeScene().createObject("Sound Off", panel);
        on->setActive(false);
        off->setActive(false);
        auto* p = panel->addComponent<PausePanel>();
        p->soundON = on;
        p->soundOFF = off;
        panel->setActive(true);
        engine.step(0.02);
        EXPECT_EQ(on->activeSelf(), c.onShown) << c.stored;
        EXPECT_EQ(off->activeSelf(), !c.onShown) << c.stored;
        EXPECT_EQ(AudioListener::volume(), c.volume) << c.stored;
        p->Sound();
        EXPECT_EQ(on->activeSelf(), !c.onShown);
        EXPECT_EQ(off->activeSelf(), c.onShown);
        EXPECT_EQ(Prefs::getInt(keys::Sound, -1), c.onShown ? 0 : 1);
        EXPECT_EQ(AudioListener::volume(), c.onShown ? 0 : 1);
        p->Sound();
        EXPECT_EQ(on->activeSelf(), c.onShown);
        EXPECT_EQ(Prefs::getInt(keys::Sound, -1), c.onShown ? 1 : 0);
        destroy(panel);
        engine.step(0.02);
    }
}

TEST_F(LevelPlay, ResumeRestartAndHomeGiveTimeBack) {
    // The probe goes in before the level opens because the panel sends its caching message on
    // creation; an object added later would miss it.
    AdProbe::install(engine);
    auto level = [](Scene& s) {
        GameObject* panel = s.createObject("Pause Panel");
        panel->addComponent<PausePanel>();
        s.createObject("Marker");
    };
    scenes({{"Main Menu", [](Scene& s) { s.createObject("Menu"); }}, {"Level 1", level}});
    engine.loadScene("Level 1");
    engine.step(0.02);
    GameObject* panel = engine.find("Pause Panel");
    auto* p = panel->getComponent<PausePanel>();
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"CacheInterstitialNew"}));  // when created
    Time::setTimeScale(0);
    p->Resume();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(panel->activeSelf());

    // The rename tells a reloaded level from the old one: an object called "Marker" exists again
    // only if the scene was built anew.
    engine.find("Marker")->setName("Changed");
    Time::setTimeScale(0);
    panel->setActive(true);
    p->Restart();
    engine.step(0.02);
    EXPECT_EQ(engine.activeScene().name(), "Level 1");
    EXPECT_NE(engine.find("Marker"), nullptr);  // opened afresh
    EXPECT_EQ(Time::timeScale(), 1);

    Time::setTimeScale(0);
    // The panel is looked up again because Restart replaced the scene that `p` pointed into.
    engine.find("Pause Panel")->getComponent<PausePanel>()->Home();
    engine.step(0.02);
    EXPECT_EQ(engine.activeScene().name(), "Main Menu");
    EXPECT_EQ(Time::timeScale(), 1);
}

// ShowVideoAds must ask for the rewarded advert and showad for the main menu one. The vectors are
// compared whole, so an extra message or a different order fails too.
TEST_F(LevelPlay, ThePanelsAdvertButtonsSendTheirMessages) {
    AdProbe::install(engine);
    auto* p = engine.createObject("Pause Panel")->addComponent<PausePanel>();
    // Creating the panel has already sent a message; clearing leaves only what the two buttons
    // send.
    AdProbe::messages.clear();
    p->ShowVideoAds();
    p->showad();
    EXPECT_EQ(AdProbe::messages, (std::vector<std::string>{"ShowVideoAdsAchievement_rewarded", "ShowAdsMainMenu"}));
}

}  // namespace
