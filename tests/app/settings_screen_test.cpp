// The settings screen, the stored player settings, and the pause while the window is away.
#include <gtest/gtest.h>

#include <cmath>

#include "app/game_app.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/focus_pause.hpp"
#include "engine/core/game_object.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "game/error_watch.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/pause_panel.hpp"
#include "game/menus/fps_counter.hpp"
#include "game/menus/settings_screen.hpp"

using namespace eng;
using namespace game;

namespace {

// Drives a whole GameApp through its settings screen in steps of 1/60 s and compares several views
// of one choice: the labels, the live mixer, display mode and bindings, the stored preferences,
// and the state after another launch. Tests start in the Main Menu, call the screen's handlers
// directly or feed keys through Input, and run frames so that the app can react. The two focus
// tests leave the screen aside and follow time scale and sound while focus goes and returns. Since
// the mixer and bindings outlive a test, the destructor puts defaults back.
struct Settings : ::testing::Test, gametest::ErrorWatch {
    app::GameApp game{config()};
    static app::AppConfig config() {
        app::AppConfig c;
        c.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
        return c;
    }
    // The overrides must come before launch so that the first scene already runs under them. A
    // fatal failure inside launch makes gtest skip the test body.
    Settings() {
        game.overrideSetting("probe.timeout_seconds", "1");
        game.overrideSetting("ads.primary.fill", "never");
        launch("Main Menu");
    }
    ~Settings() override {
        Input::reset();
        PlayerSettings().apply();  // the mixer and bindings are process-wide
    }
    // ASSERT_TRUE returns from this function only, so a test that launches again in mid-body
    // carries on after a failure here.
    void launch(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(game.launch(error, scene)) << error;
        frames(2);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) game.frame(1.0 / 60.0);
    }
    // One frame held and one released, so that pressing the same key again, as the rebinding test
    // does with escape, counts as a new press.
    void press(const std::string& key) {
        Input::setKeyHeld(key, true);
        frames(1);
        Input::setKeyHeld(key, false);
        frames(1);
    }
    SettingsScreen* open() {
        SettingsScreen* s = SettingsScreen::open();
        frames(2);
        return s;
    }
    // A path that leads nowhere gives "(missing)", so the comparison fails with readable text. An
    // object that is found must carry a Text.
    std::string label(SettingsScreen* s, const std::string& path) {
        Transform* t = s->transform().find(path);
        return t ? t->gameObject().getComponent<ui::Text>()->text() : "(missing)";
    }
};

TEST_F(Settings, VolumesStepByTenthsAreStoredAndReachTheBusesMusicApart) {
    SettingsScreen* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(label(s, "Panel/Master/Value"), "100%");
    s->Master(-1);
    s->Master(-1);
    s->Music(-1);
    // From 1.0, ten steps of a tenth reach 0; the last two must leave it there.
    for (int i = 0; i < 12; ++i) s->Effects(-1);  // stops at 0
    EXPECT_EQ(label(s, "Panel/Master/Value"), "80%");
    EXPECT_EQ(label(s, "Panel/Effects/Value"), "0%");
    // Each bus keeps its own volume without the master: music reads 0.9 although the master is
    // 0.8. The product appears only in busGain and effectiveVolume.
    EXPECT_FLOAT_EQ(audioMixer().masterVolume(), 0.8f);
    EXPECT_FLOAT_EQ(audioMixer().busVolume(AudioBus::Music), 0.9f);
    EXPECT_FLOAT_EQ(audioMixer().busVolume(AudioBus::Effects), 0.0f);
    frames(1);
    // The fallback of -1 lies outside the volume range, so a missing key cannot pass for a stored
    // value.
    EXPECT_FLOAT_EQ(Prefs::getFloat(keys::MasterVolume, -1), 0.8f);
    EXPECT_FLOAT_EQ(Prefs::getFloat(keys::EffectsVolume, -1), 0.0f);
    // The menu music is on the music bus: it still sounds, at master x music.
    AudioSource* mm = soundManager::_instance->mm.get();
    ASSERT_TRUE(mm && mm->isPlaying());
    EXPECT_NEAR(mm->effectiveVolume(), mm->volume() * 0.8f * 0.9f, 1e-5f);
    // A new launch brings them back from the store.
    PlayerSettings().apply();
    // The live mixer was just set to defaults, so the gains of 0.72 and 0 below must come from the
    // store.
    launch("Main Menu");
    EXPECT_FLOAT_EQ(audioMixer().busGain(AudioBus::Music), 0.8f * 0.9f);
    EXPECT_FLOAT_EQ(audioMixer().busGain(AudioBus::Effects), 0.0f);
}

TEST_F(Settings, DisplayAndFpsChoicesAreStoredAndRequested) {
    SettingsScreen* s = open();
    s->Resolution(1);
    s->Fullscreen();
    s->Vsync();
    // The last two members are fullscreen and vsync. One call each turned the first on and the
    // second off, which the store holds as 1 and 0.
    EXPECT_EQ(Screen::displayMode(), (DisplayMode{1366, 768, true, false}));
    EXPECT_EQ(label(s, "Panel/Resolution/Value"), "1366 x 768");
    EXPECT_EQ(label(s, "Panel/Fullscreen/Switch/Label"), "ON");
    for (int i = 0; i < 10; ++i) s->Resolution(1);  // stops at the largest
    EXPECT_EQ(Screen::displayMode().width, 2560);
    s->FpsToggle();
    // Forty frames give the counter about 0.67 s of game time before its label is read.
    frames(40);
    ASSERT_TRUE(FpsCounter::_instance);
    EXPECT_NE(FpsCounter::_instance->label->text().find("60 FPS"), std::string::npos);
    s->FpsToggle();
    frames(1);
    EXPECT_FALSE(FpsCounter::_instance);
    EXPECT_EQ(Prefs::getInt(keys::ScreenWidth, 0), 2560);
    EXPECT_EQ(Prefs::getInt(keys::Fullscreen, -1), 1);
    EXPECT_EQ(Prefs::getInt(keys::Vsync, -1), 0);
    s->ControlScheme();
    EXPECT_EQ(Prefs::getString(keys::GameMode, ""), "Tilt");
    EXPECT_EQ(label(s, "Panel/Controls/Switch/Label"), "TILT");
}

TEST_F(Settings, RebindingTakesTheNextKeyOrButtonAndEscapeCancelsOrCloses) {
    SettingsScreen* s = open();
    EXPECT_EQ(label(s, "Panel/Bind 0/Key/Label"), "W");
    // The number is the action's index, which also names its row: 0 is accelerate, 3 steer right,
    // 4 handbrake and 5 boost.
    s->BindKey(0);
    EXPECT_EQ(label(s, "Panel/Bind 0/Key/Label"), "PRESS A KEY");
    press("pad b");  // a gamepad button is not a key
    EXPECT_EQ(s->waitingAction(), 0);
    press("d");      // steer right's key moves to accelerate
    // A key serves one action at a time. Giving "d" to accelerate empties steer right's key, and
    // its row then shows "-".
    EXPECT_EQ(DesktopInput::binding(DriveAction::Accelerate).key, "d");
    EXPECT_EQ(DesktopInput::binding(DriveAction::SteerRight).key, "");
    EXPECT_EQ(label(s, "Panel/Bind 3/Key/Label"), "-");
    s->BindPad(5);
    press("pad y");
    EXPECT_EQ(DesktopInput::binding(DriveAction::Boost).pad, "pad y");
    EXPECT_EQ(label(s, "Panel/Bind 5/Pad/Label"), "Y");
    s->BindKey(4);
    press("escape");  // cancels the wait, the screen stays
    EXPECT_EQ(DesktopInput::binding(DriveAction::Handbrake).key, "space");
    EXPECT_TRUE(SettingsScreen::_instance);
    EXPECT_EQ(Prefs::getString(keyBindingKey(DriveAction::Accelerate), ""), "d");
    press("escape");  // closes it
    EXPECT_FALSE(SettingsScreen::_instance);
    // A stored binding drives the car's input on the next launch as well.
    DesktopInput::resetBindings();
    // The bindings in memory were just reset, so "pad y" can return only from the store.
    launch("Main Menu");
    EXPECT_EQ(DesktopInput::binding(DriveAction::Boost).pad, "pad y");
    SettingsScreen* again = open();
    again->Defaults();
    EXPECT_EQ(DesktopInput::binding(DriveAction::Accelerate), DesktopInput::defaultBinding(DriveAction::Accelerate));
}

TEST_F(Settings, TheSettingsSceneShowsTheScreenAndBackGoesToTheMainMenu) {
    launch("Settings");
    ASSERT_TRUE(SettingsScreen::_instance);
    EXPECT_EQ(label(SettingsScreen::_instance.get(), "Panel/Vsync/Switch/Label"), "ON");
    // In its own scene, back leads to the Main Menu; over the menu, the same key merely closed the
    // screen.
    press("escape");
    frames(2);
    EXPECT_EQ(SceneManager::activeScene().name(), "Main Menu");
    EXPECT_FALSE(SettingsScreen::_instance);
}

TEST_F(Settings, DamagedStoredValuesFallBackToDefaults) {
    Prefs::setFloat(keys::MasterVolume, std::nanf(""));
    Prefs::setFloat(keys::MusicVolume, 7);
    Prefs::setFloat(keys::EffectsVolume, 0.25f);
    Prefs::setInt(keys::ScreenWidth, 5);
    Prefs::setInt(keys::Fullscreen, 9);
    Prefs::setString(keyBindingKey(DriveAction::Brake), "pad a");
    Prefs::setString(padBindingKey(DriveAction::Brake), "x");
    frames(1);
    launch("Main Menu");
    PlayerSettings p = PlayerSettings::load();
    // Values are judged one by one: NaN and 7 become 1, while 0.25 is kept. A width of 5 or a
    // fullscreen value of 9 gives the default display, and a pad button stored as a key gives the
    // default binding.
    EXPECT_EQ(p.master, 1.0f);
    EXPECT_EQ(p.music, 1.0f);
    EXPECT_EQ(p.effects, 0.25f);
    EXPECT_EQ(p.display, DisplayMode{});
    EXPECT_EQ(p.bindings[1], DesktopInput::defaultBinding(DriveAction::Brake));
    EXPECT_FLOAT_EQ(audioMixer().busGain(AudioBus::Effects), 0.25f);
}

TEST_F(Settings, FocusLossPausesTimeAndSoundAndReturnRestoresThem) {
    AudioSource* mm = soundManager::_instance->mm.get();
    ASSERT_TRUE(mm && mm->isPlaying());
    struct Case {
        float before;     // time scale when the window goes away
        float meanwhile;  // set by someone while away (-1: nobody)
        float after;
    } cases[] = {{1, -1, 1}, {0.5f, -1, 0.5f}, {0, -1, 0}, {1, 0.25f, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        Time::setTimeScale(c.before);
        focusPause().setFocused(false);
        EXPECT_EQ(Time::timeScale(), 0.0f);
        EXPECT_TRUE(mm->isPaused());
        double at = mm->time();
        frames(3);
        EXPECT_EQ(mm->time(), at);
        // A scale set while away wins over the remembered one: 1 before and 0.25 meanwhile gives
        // 0.25 on return.
        if (c.meanwhile >= 0) Time::setTimeScale(c.meanwhile);
        focusPause().setFocused(true);
        EXPECT_EQ(Time::timeScale(), c.after);
        // Sound follows focus and not the time scale, so it plays again even in the case that
        // returns to a scale of 0.
        EXPECT_TRUE(mm->isPlaying());
    }
    Time::setTimeScale(1);
}

}  // namespace

namespace {

TEST_F(Settings, FocusLossInALevelLeavesItPausedBehindItsPausePanel) {
    focusPause().onLost = [] { PausePanel::showForFocusLoss(); };
    // The hook lives in an object that outlasts the test. A destructor clears it even when an
    // ASSERT leaves the body early.
    struct Unhook {
        ~Unhook() { focusPause().onLost = nullptr; }
    } unhook;
    SceneManager::loadScene("Level 11");  // from the menu, so the sound manager comes along
    frames(10);
    ASSERT_TRUE(soundManager::_instance);
    // The argument makes the search include inactive objects; the panel is still hidden here.
    auto* panel = findObjectOfType<PausePanel>(true);
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->gameObject().activeInHierarchy());
    AudioSource* gp = soundManager::_instance->gp.get();
    ASSERT_TRUE(gp && gp->isPlaying());
    focusPause().setFocused(false);
    EXPECT_TRUE(panel->gameObject().activeInHierarchy());
    EXPECT_TRUE(gp->isPaused());
    frames(3);
    focusPause().setFocused(true);
    EXPECT_EQ(Time::timeScale(), 0.0f);  // back to the panel, not to driving
    EXPECT_TRUE(gp->isPlaying());
    panel->Resume();
    EXPECT_EQ(Time::timeScale(), 1.0f);
    // Already paused by the player: the panel stays as it is and so does time.
    panel->gameObject().setActive(true);
    Time::setTimeScale(0);
    // False means that the panel was already up and nothing was changed.
    EXPECT_FALSE(PausePanel::showForFocusLoss());
    Time::setTimeScale(1);
}

}  // namespace
