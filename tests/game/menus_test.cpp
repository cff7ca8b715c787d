// The main menu hub and the level selection screens, as shipped: start-up flags, the rate prompt's
// pacing, the sound switch, the controls of every panel, the unlock arithmetic of each selection
// screen at its boundaries, the level buttons, and the grid's paging.
#include <gtest/gtest.h>

#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/store/settings_store.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/menus/game_play_hider.hpp"
#include "game/menus/level_buttons.hpp"
#include "game/menus/level_screen.hpp"
#include "menus_support.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {
// Each open() brings in a fresh scene while the stored settings stay, so a test writes a setting,
// opens a screen and reads what the screen made of it. Paths given to shown() and press() start
// below the menu hub; at() starts from a scene root.
struct Menus : ::testing::Test, MenuFixture {
    Prefs prefs;
    // Opens the main menu the way a return from another scene does: a fresh scene, one frame.
    void openMenu() { open(1); }
};
}  // namespace

TEST_F(Menus, AFreshStoreOpensOnTheStartScreenWithSoundOnAndNoCoins) {
    // The volume starts at 0, so the 1 expected below can only come from the menu applying its
    // default of sound on.
    AudioListener::setVolume(0);
    openMenu();
    EXPECT_TRUE(shown("Menu Canvas/Start Panel"));
    EXPECT_FALSE(shown("Menu Canvas/Mode Panel"));
    EXPECT_FALSE(shown("Menu Canvas/Garage Panel"));
    EXPECT_TRUE(shown("Menu Canvas/Top Bar/Sound/Sound On"));
    EXPECT_FALSE(shown("Menu Canvas/Top Bar/Sound/Sound Off"));
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_EQ(hub("Menu Canvas/Top Bar/Coins Box/Coins")->getComponent<ui::Text>()->text(), "0");
    EXPECT_FALSE(engine.prefs().hasKey(keys::RatePopUp));  // absent counts as 10: nothing written
    EXPECT_TRUE(shown("Menu Canvas/Rate Prompt"));
}

// Either flag sends the player to the modes instead of the start screen, for one opening only. The
// menu uses the flag up by writing 0, not by deleting the key: the read with default -1 has to
// return 0.
TEST_F(Menus, TheBackFlagsOpenTheModePanelOnceAndAreCleared) {
    for (const char* flag : {keys::Back, keys::BackFreeMode}) {
        SCOPED_TRACE(flag);
        Prefs::setInt(flag, 1);
        openMenu();
        EXPECT_TRUE(shown("Menu Canvas/Mode Panel"));
        EXPECT_FALSE(shown("Menu Canvas/Garage Panel"));
        EXPECT_FALSE(shown("Menu Canvas/Settings Panel"));
        EXPECT_EQ(Prefs::getInt(flag, -1), 0);
        openMenu();  // consumed: the next start is the start screen
        EXPECT_FALSE(shown("Menu Canvas/Mode Panel"));
    }
}

// Each start adds one to the stored count, except that 10 stays 10, so an unanswered prompt keeps
// coming back. A count already past 10 goes on rising, 11 to 12, and the largest int stays as it
// is instead of overflowing.
TEST_F(Menus, EveryStartCountsTheRatePromptOnUntilItIsTenAgain) {
    struct Case {
        int stored, after;
    };
    constexpr int top = std::numeric_limits<int>::max();
    for (Case c : {Case{3, 4}, Case{9, 10}, Case{10, 10}, Case{11, 12}, Case{top, top}}) {
        Prefs::setInt(keys::RatePopUp, c.stored);
        openMenu();
        EXPECT_EQ(Prefs::getInt(keys::RatePopUp, 0), c.after) << "from " << c.stored;
    }
    // Accepted (1): nine starts go by without the prompt, the tenth shows it.
    Prefs::setInt(keys::RatePopUp, 1);
    // The prompt goes by the count found at the start, before it is raised. Start 1 finds 1 and
    // writes 2; start 9 finds 9 and writes 10 but still shows nothing; the tenth start is the
    // first to find 10.
    for (int start = 1; start <= 9; ++start) {
        openMenu();
        EXPECT_FALSE(shown("Menu Canvas/Rate Prompt")) << "start " << start;
    }
    openMenu();
    EXPECT_TRUE(shown("Menu Canvas/Rate Prompt"));
    EXPECT_EQ(Prefs::getInt(keys::RatePopUp, 0), 10);
}

TEST_F(Menus, TheSoundSwitchTurnsTheVolumeOffAndOnAndIsRemembered) {
    openMenu();
    press("Menu Canvas/Top Bar/Sound");
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_FALSE(shown("Menu Canvas/Top Bar/Sound/Sound On"));
    EXPECT_TRUE(shown("Menu Canvas/Top Bar/Sound/Sound Off"));
    EXPECT_EQ(Prefs::getInt(keys::Sound, -1), 0);

    // Raising the volume by hand makes the reopened menu prove that it applies the stored 0, and
    // does not merely inherit the silence left by the press.
    AudioListener::setVolume(1);
    openMenu();  // off is kept: silent, the menu's own source already running
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    EXPECT_TRUE(shown("Menu Canvas/Top Bar/Sound/Sound Off"));
    EXPECT_TRUE(at(kHub)->getComponent<AudioSource>()->isPlaying());

    press("Menu Canvas/Top Bar/Sound");
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_TRUE(shown("Menu Canvas/Top Bar/Sound/Sound On"));
    EXPECT_FALSE(shown("Menu Canvas/Top Bar/Sound/Sound Off"));
    EXPECT_EQ(Prefs::getInt(keys::Sound, -1), 1);
}

// A walk through the start screen's controls in one go. press() does nothing on a hidden button,
// so each step also relies on the panel before it having opened.
TEST_F(Menus, TheStartScreenLeadsToTheGarageSettingsMissionsAndRewards) {
    // A count of 5 is short of 10, so the rate prompt stays hidden during the walk.
    Prefs::setInt(keys::RatePopUp, 5);
    openMenu();
    press("Menu Canvas/Start Panel/Play");
    EXPECT_TRUE(shown("Menu Canvas/Garage Panel"));
    // The garage is two objects, the panel on the canvas and the stage outside it; they have to
    // appear and disappear together.
    EXPECT_TRUE(shown("Garage Stage"));
    EXPECT_FALSE(shown("Menu Canvas/Start Panel"));
    press("Menu Canvas/Garage Panel/Back");
    EXPECT_FALSE(shown("Menu Canvas/Garage Panel"));
    EXPECT_FALSE(shown("Garage Stage"));
    EXPECT_TRUE(shown("Menu Canvas/Start Panel"));

    press("Menu Canvas/Top Bar/Settings");
    EXPECT_TRUE(shown("Menu Canvas/Settings Panel"));
    // The choice of controls is stored twice, as a word and as a number, and the two must agree:
    // "Tilt" with 1, "Button" with 0.
    press("Menu Canvas/Settings Panel/Box/Tilt");
    EXPECT_EQ(Prefs::getString(keys::GameMode, ""), "Tilt");
    EXPECT_EQ(Prefs::getInt(keys::Controlls, -1), 1);
    press("Menu Canvas/Settings Panel/Box/Buttons");
    EXPECT_EQ(Prefs::getString(keys::GameMode, ""), "Button");
    EXPECT_EQ(Prefs::getInt(keys::Controlls, -1), 0);
    press("Menu Canvas/Settings Panel/Box/Close");
    EXPECT_FALSE(shown("Menu Canvas/Settings Panel"));

    EXPECT_FALSE(shown("Menu Canvas/Missions Panel"));
    press("Menu Canvas/Start Panel/Missions");
    frames(2);  // the switch, then the new menu's first frame
    EXPECT_EQ(scene(), "Main Menu New");  // the mission list's own menu, opened on it
    EXPECT_TRUE(shown("Menu Canvas/Missions Panel"));
    press("Menu Canvas/Missions Panel/Back");  // back to the menu's modes
    frames(2);
    EXPECT_FALSE(shown("Menu Canvas/Missions Panel"));
    EXPECT_TRUE(shown("Menu Canvas/Mode Panel"));
    // The mode panel opens over the start panel, which stays active; leaving for the garage is
    // what hides it.
    EXPECT_TRUE(shown("Menu Canvas/Start Panel"));

    // No ad object here: the reward is paid all the same.
    Prefs::setInt(keys::Coins, 250);
    // The reward is 5000 coins, so 250 becomes 5250. The stored value changes at once, while the
    // text on the top bar is checked a frame later.
    press("Menu Canvas/Start Panel/Free Coins");
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), 5250);
    frames(1);
    EXPECT_EQ(hub("Menu Canvas/Top Bar/Coins Box/Coins")->getComponent<ui::Text>()->text(), "5250");
    Prefs::setInt(keys::Coins, std::numeric_limits<int>::max() - 10);  // a damaged balance stops at the top
    // The balance is 10 below the largest int, so adding 5000 directly would overflow; the sum has
    // to stop at the limit.
    press("Menu Canvas/Start Panel/Free Coins");
    EXPECT_EQ(Prefs::getInt(keys::Coins, 0), std::numeric_limits<int>::max());

    press("Menu Canvas/Start Panel/Rate Us");
    press("Menu Canvas/Start Panel/More Games");
    // The size is asserted because the two checks that follow index into the list.
    ASSERT_EQ(openedUrls.size(), 2u);
    EXPECT_EQ(openedUrls[0], BuildSettings::global().getString("urls.store_page"));
    EXPECT_EQ(openedUrls[1], BuildSettings::global().getString("urls.developer_page"));
}

// Career, Tricks and Drift switch straight to a selection screen, while the free roam choices go
// through the loading canvas. Only Career and Free Roam write the "Mode" key; the other two must
// leave it alone.
TEST_F(Menus, EachModeOpensItsSelectionScreenOrTheFreeRoamChoice) {
    struct Case {
        const char* button;
        const char* scene;
        const char* mode;  // "Mode" written, or nullptr
    };
    for (Case c : {Case{"Career", "Level Selection", "Career"}, Case{"Tricks", "Level_Selection_Update", nullptr},
                   Case{"Drift", "Level_Selection_DriftMode", nullptr}}) {
        // With the key gone, reading "none" afterwards proves that the button wrote nothing.
        // Without this, the "Career" stored by the first case would still be there for the next
        // ones.
        engine.prefs().deleteKey(keys::Mode);
        // The flag makes the menu open on the mode panel; without it the mode buttons would be
        // hidden and the press would do nothing.
        Prefs::setInt(keys::Back, 1);
        openMenu();
        press(std::string("Menu Canvas/Mode Panel/") + c.button);
        frames(1);
        EXPECT_EQ(scene(), c.scene);
        EXPECT_EQ(Prefs::getString(keys::Mode, "none"), c.mode ? c.mode : "none");
    }
    struct Free {
        const char* button;
        const char* scene;
    };
    for (Free f : {Free{"Day", "Free Mode"}, Free{"Night", "Free Mode Night"}, Free{"Drift", "Drift Mode"},
                   Free{"Ring Run", "Ring Run"}}) {
        Prefs::setInt(keys::Back, 1);
        openMenu();
        press("Menu Canvas/Mode Panel/Free Roam");
        EXPECT_EQ(Prefs::getString(keys::Mode, ""), "Free");
        EXPECT_TRUE(shown("Menu Canvas/Free Roam Panel"));
        press(std::string("Menu Canvas/Free Roam Panel/") + f.button);
        // The loading canvas is up as soon as the button is pressed; loaded() then runs frames
        // until it has gone and returns the scene that came in.
        EXPECT_NE(engine.find("loading screen canvas 2(Clone)"), nullptr);
        EXPECT_EQ(loaded(), f.scene);
    }
    Prefs::setInt(keys::Back, 1);
    openMenu();
    press("Menu Canvas/Mode Panel/Free Roam");
    press("Menu Canvas/Free Roam Panel/Back");
    EXPECT_FALSE(shown("Menu Canvas/Free Roam Panel"));
    // Back from the mode panel leads to the garage and not to the start screen, although the menu
    // was opened straight on the modes.
    press("Menu Canvas/Mode Panel/Back");  // to the garage
    EXPECT_TRUE(shown("Menu Canvas/Garage Panel"));
    EXPECT_FALSE(shown("Menu Canvas/Mode Panel"));
    EXPECT_FALSE(shown("Menu Canvas/Start Panel"));
}

// A stored progress of n opens the buttons up to and including n. Each screen has a key of its own
// and a first button that is open on a fresh store: 1 on the career screen, 11 on the tricks
// screen, 21 and challenge 0 on the drift screen.
TEST_F(Menus, EachSelectionScreenUnlocksUpToItsStoredProgress) {
    struct Case {
        int screen;
        const char* key;  // nullptr: a fresh store
        int value;
        const char* button;  // below "Screen Canvas"
        bool unlocked;
    };
    // The pairs sit on either side of a boundary: a stored 4 opens level 4 but not 5. The values
    // 11 and 21 lie past the last button of their screens and must still leave it open. For button
    // 21 a fresh store unlocks, while a stored 20 falls one short and locks.
    const Case cases[] = {
        {4, nullptr, 0, "Level Grid/1", true},        {4, nullptr, 0, "Level Grid/2", false},
        {4, keys::LevelComplete, 4, "Level Grid/4", true}, {4, keys::LevelComplete, 4, "Level Grid/5", false},
        {4, keys::LevelComplete, 11, "Level Grid/10", true},
        {27, nullptr, 0, "Level Grid/11", true},      {27, nullptr, 0, "Level Grid/12", false},
        {27, keys::LevelCompleteNew, 15, "Level Grid/15", true},
        {27, keys::LevelCompleteNew, 15, "Level Grid/16", false},
        {27, keys::LevelCompleteNew, 21, "Level Grid/20", true},
        {28, nullptr, 0, "21", true},                 {28, keys::LevelCompleteDrift, 20, "21", false},
        {28, nullptr, 0, "Level Grid/0", true},       {28, nullptr, 0, "Level Grid/1", false},
        {28, keys::missionCompleted, 3, "Level Grid/3", true},
        {28, keys::missionCompleted, 3, "Level Grid/4", false},
        {28, keys::missionCompleted, 9, "Level Grid/9", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen) + " " + c.button + " at " + std::to_string(c.value));
        // Everything is cleared, so the one key written next, or none, decides the result.
        engine.prefs().deleteAll();
        if (c.key) Prefs::setInt(c.key, c.value);
        open(c.screen);
        GameObject* b = at(std::string("Screen Canvas/") + c.button);
        EXPECT_EQ(b->getComponent<LevelButton>()->unlocked(), c.unlocked);
        // The lock icon is found as the button's second child. The component's state, the icon and
        // the clickable flag are checked separately, since a button could look locked and still
        // react.
        EXPECT_EQ(b->child(1)->activeSelf(), !c.unlocked);  // the lock icon
        EXPECT_EQ(b->getComponent<ui::Button>()->interactable, c.unlocked);
    }
}

TEST_F(Menus, ALevelButtonLoadsItsLevelAndADriftChallengeStoresItsNumber) {
    Prefs::setInt(keys::LevelComplete, 3);
    open(4);
    at("Screen Canvas/Level Grid/4")->getComponent<ui::Button>()->click();  // locked: nothing
    EXPECT_EQ(engine.find("loading screen canvas 2(Clone)"), nullptr);
    at("Screen Canvas/Level Grid/3")->getComponent<ui::Button>()->click();
    EXPECT_NE(engine.find("loading screen canvas 2(Clone)"), nullptr);
    EXPECT_EQ(loaded(), "Level 3");

    Prefs::setInt(keys::LevelCompleteNew, 12);
    open(27);
    at("Screen Canvas/Level Grid/12")->getComponent<ui::Button>()->click();
    EXPECT_EQ(loaded(), "Level 12");

    Prefs::setInt(keys::missionCompleted, 3);
    open(28);
    at("Screen Canvas/Level Grid/3")->getComponent<ui::Button>()->click();
    // The challenge buttons share one scene, so the number stored here is what tells "Level 21"
    // which challenge was chosen.
    EXPECT_EQ(Prefs::getInt(keys::missionSelect, -1), 3);
    EXPECT_EQ(loaded(), "Level 21");
}

// `_Lock` set to true means unlocked whatever the progress: button 9 opens on a fresh store, where
// only level 1 would. With the flag off the name is read as the level number, so "Bonus" logs an
// error and stays locked.
TEST_F(Menus, AButtonSetToUnlockedIgnoresProgressAndABadNameStaysLocked) {
    open(4);
    // This builds the layout that LevelButton relies on: a label as the first child and the lock
    // icon as the second. The button starts out not clickable, so a true afterwards must come from
    // the component.
    auto button = [&](const char* name, bool lockFlag) {
        GameObject* o = engine.createObject(name);
        o->addComponent<ui::Image>();
        o->addComponent<ui::Button>()->interactable = false;
        engine.activeScene().createObject("Label", o);
        engine.activeScene().createObject("Lock", o);
        auto* l = o->addComponent<LevelSelection>();
        l->_Lock = lockFlag;
        l->img = "unlocked";
        return o;
    };
    GameObject* nine = button("9", true);
    GameObject* bonus = button("Bonus", false);
    // The error is announced before the frame that logs it, because an unannounced error fails the
    // test.
    expectError("level button \"Bonus\": its name is not a level number; it stays locked");
    frames(1);
    EXPECT_FALSE(nine->child(1)->activeSelf());
    EXPECT_TRUE(nine->getComponent<ui::Button>()->interactable);
    EXPECT_EQ(nine->getComponent<ui::Image>()->sprite, "unlocked");
    EXPECT_TRUE(bonus->child(1)->activeSelf());
    EXPECT_FALSE(bonus->getComponent<ui::Button>()->interactable);
}

// A page holds eight buttons. With 16 or 12, Next hides 0 to 7 and shows the rest, so 12 gives a
// short second page of four. With 8 or 5 there is no second page, and Next must not leave the grid
// empty.
TEST_F(Menus, NextPagesOverTheButtonsTheGridHas) {
    open(4);
    for (int count : {16, 12, 8, 5}) {
        SCOPED_TRACE(count);
        GameObject* grid = engine.createObject("Grid " + std::to_string(count));
        // Each grid starts on its first page, as the shipped grid would show it: the first eight
        // buttons on, the others off.
        for (int i = 0; i < count; ++i) engine.activeScene().createObject(std::to_string(i), grid)->setActive(i < 8);
        auto* screen = engine.createObject("Screen")->addComponent<LevelScreen>();
        screen->levelButtons = grid;
        frames(1);
        // The screen gathers its buttons from the grid during its first frame; paging works on
        // that list, so its size is checked before Next is pressed.
        ASSERT_EQ(screen->buttons.size(), static_cast<std::size_t>(count));
        screen->Next();
        for (int i = 0; i < count; ++i) {
            // One page only: it stays; two: the second shows in place of the first.
            bool expected = count <= 8 ? true : i >= 8;
            EXPECT_EQ(grid->child(i)->activeSelf(), expected) << "button " << i;
        }
    }
}

// Back stores the "Back" flag, which the main menu reads and clears to open on its modes. Home
// leaves the flag alone, so the menu opens on the start screen.
TEST_F(Menus, TheSelectionScreensLeadBackToTheModePanelOrTheStartScreen) {
    // The muted setting also shows that a selection screen applies the stored sound itself,
    // without the main menu having run first.
    Prefs::setInt(keys::Sound, 0);
    open(27);
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    at("Screen Canvas/Back")->getComponent<ui::Button>()->click();
    EXPECT_EQ(Prefs::getInt(keys::Back, 0), 1);
    // Two frames are needed: the first switches the scene, the second is the menu's own first
    // frame, in which the flag takes effect.
    frames(2);
    EXPECT_EQ(scene(), "Main Menu");
    EXPECT_TRUE(shown("Menu Canvas/Mode Panel"));
    EXPECT_EQ(Prefs::getInt(keys::Back, -1), 0);

    open(28);
    at("Screen Canvas/Home")->getComponent<ui::Button>()->click();
    frames(2);
    EXPECT_EQ(scene(), "Main Menu");
    EXPECT_FALSE(shown("Menu Canvas/Mode Panel"));
    EXPECT_TRUE(shown("Menu Canvas/Start Panel"));
}

// Build index 26 is the free drift scene and 7 an ordinary level. No frame is stepped before the
// check, so the component has to decide as it is added.
TEST_F(Menus, GameplayObjectsHideInTheFreeDriftSceneOnly) {
    for (int index : {26, 7}) {
        open(index);
        GameObject* o = engine.createObject("Gameplay Text");
        o->addComponent<GamePlayHider>();
        EXPECT_EQ(o->activeSelf(), index != 26) << "build index " << index;
    }
}
