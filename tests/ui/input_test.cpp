// Input: key edges frame by frame, touches and their phases, the accelerometer and its keyboard
// stand-in, and the screen's orientation values.
#include <gtest/gtest.h>

#include <functional>

#include "ui_support.hpp"

using namespace eng;
using namespace uitest;

namespace {
struct InputTest : ::testing::Test, UiFixture {};

// One row of a key script: what to feed in, then the three answers expected after a single frame.
// An empty function feeds nothing.
struct KeyStep {
    const char* what;
    std::function<void()> before;  // fed in before the frame
    bool down, held, up;
};

// Plays the rows in order, one frame each. Key state carries over from row to row, so a row's
// expected values depend on those before it.
void runSteps(UiFixture& f, const char* key, const std::vector<KeyStep>& steps) {
    for (const KeyStep& s : steps) {
        SCOPED_TRACE(s.what);
        bool wasDown = Input::getKeyDown(key);
        if (s.before) s.before();
        // What is fed in waits for the next frame, so code reading a key twice within a frame gets
        // the same answer.
        EXPECT_EQ(Input::getKeyDown(key), wasDown) << "nothing changes before the frame";
        f.frames(1);
        EXPECT_EQ(Input::getKeyDown(key), s.down);
        EXPECT_EQ(Input::getKey(key), s.held);
        EXPECT_EQ(Input::getKeyUp(key), s.up);
    }
}
}  // namespace

TEST_F(InputTest, KeyEdgesLastExactlyOneFrame) {
    InputSystem::ensure(engine);  // a second registration must not advance twice per frame
    // A tap is down and held for one frame and up in the next. Tapping a held key gives no second
    // down edge, and a hold that begins and ends between two frames still gets its full down
    // frame, with the up edge a frame later. "K" and "k" feed the same key.
    runSteps(*this, "k",
             {
                 {"tap", [] { Input::pressKey("k"); }, true, true, false},
                 {"tap over", nullptr, false, false, true},
                 {"idle", nullptr, false, false, false},
                 {"hold", [] { Input::setKeyHeld("K", true); }, true, true, false},
                 {"still held", nullptr, false, true, false},
                 {"tap while held", [] { Input::pressKey("k"); }, false, true, false},
                 {"let go", [] { Input::setKeyHeld("k", false); }, false, false, true},
                 {"held and let go between frames", [] { Input::setKeyHeld("k", true); Input::setKeyHeld("k", false); }, true, true, false},
                 {"after the short hold", nullptr, false, false, true},
             });
    // Names are case-insensitive and common aliases resolve.
    struct Alias {
        const char* fed;
        const char* read;
    } aliases[] = {{"Space", "space"}, {"LeftArrow", "left"}, {"ESC", "escape"}, {"Enter", "return"}, {"Alpha3", "3"}};
    for (auto& a : aliases) {
        // The key is fed under one spelling and read under another, so both must resolve to the
        // same key. The second frame lets the tap end before the next pair.
        Input::pressKey(a.fed);
        frames(1);
        EXPECT_TRUE(Input::getKeyDown(a.read)) << a.fed;
        EXPECT_TRUE(Input::anyKeyDown());
        frames(1);
    }
    EXPECT_FALSE(Input::anyKey());
    // A key code stands for every spelling of its key, reads as the name does and outlives reset().
    Input::KeyCode space = Input::keyCode("Spacebar");
    // Spaces around a name are ignored, and "Spacebar" is one more alias.
    EXPECT_EQ(space, Input::keyCode(" space"));
    EXPECT_NE(space, Input::keyCode("return"));
    Input::reset();
    EXPECT_EQ(space, Input::keyCode("SPACE"));
    Input::setKeyHeld("space", true);
    // Fed as b then a, so the sorted list below cannot come from the order of arrival.
    Input::pressKey("b");
    Input::pressKey("a");
    frames(1);
    EXPECT_TRUE(Input::getKeyDown(space));
    EXPECT_TRUE(Input::getKey(space));
    EXPECT_EQ(Input::keysDown(), (std::vector<std::string>{"a", "b", "space"})) << "in name order";
    frames(1);
    EXPECT_TRUE(Input::anyKey()) << "space is still held";
    EXPECT_FALSE(Input::anyKeyDown()) << "but went down a frame ago";
    // One held key in the list is enough, though x is not pressed.
    EXPECT_TRUE(Input::getAnyKey(std::vector{Input::keyCode("x"), space}));
    EXPECT_FALSE(Input::getAnyKey(std::vector{Input::keyCode("a"), Input::keyCode("b")})) << "taps are over";
    Input::setKeyHeld("space", false);
    frames(1);
    EXPECT_TRUE(Input::getKeyUp(space));
    EXPECT_FALSE(Input::getKey(space));
    // Mouse buttons have the same edges but are not keys.
    Input::setMouseButtonHeld(0, true);
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonDown(0));
    // Only the mouse button is down here, so anyKey() must stay false.
    EXPECT_FALSE(Input::anyKey());
    Input::setMouseButtonHeld(0, false);
    frames(1);
    EXPECT_TRUE(Input::getMouseButtonUp(0));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    // Looks a touch up by finger rather than by position in the list. A finger that is no longer
    // listed reads as "gone".
    auto phaseOf = [](int id) -> std::string {
        for (const Touch& t : Input::touches())
            if (t.fingerId == id) return touchPhaseName(t.phase);
        return "gone";
    };
    Input::touchDown(0, {100, 100});
    frames(1);
    EXPECT_EQ(phaseOf(0), "began");
    Input::touchDown(1, {500, 100});
    frames(1);
    // A touch that does not move is "began" for one frame only, then "stationary".
    EXPECT_EQ(phaseOf(0), "stationary");
    EXPECT_EQ(phaseOf(1), "began");
    Input::touchMove(0, {110, 95});
    Input::touchMove(0, {120, 90});
    frames(1);
    EXPECT_EQ(phaseOf(0), "moved");
    // Both moves fall in one frame and count as one, measured from where the finger was in the
    // frame before: (120, 90) - (100, 100) = (20, -10).
    EXPECT_EQ(Input::getTouch(0).deltaPosition, (Vec2{20, -10}));
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{120, 90}));
    Input::touchUp(1, {500, 100});
    frames(1);
    EXPECT_EQ(phaseOf(0), "stationary");
    // A lifted finger stays listed for one frame so its end can be seen, then leaves.
    EXPECT_EQ(phaseOf(1), "ended");
    frames(1);
    EXPECT_EQ(phaseOf(1), "gone");
    EXPECT_EQ(Input::touchCount(), 1);

    // A tap between two frames is seen as began, then ended; a cancelled touch ends as canceled.
    Input::touchDown(2, {300, 300});
    Input::touchUp(2, {300, 300});
    frames(1);
    EXPECT_EQ(phaseOf(2), "began");
    frames(1);
    EXPECT_EQ(phaseOf(2), "ended");
    Input::touchCancel(0);
    frames(1);
    EXPECT_EQ(phaseOf(0), "canceled");
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    // Events for fingers that are not down change nothing.
    Input::touchMove(7, {1, 1});
    Input::touchUp(7, {1, 1});
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, AccelerationIsReadOrEmulatedWithKeys) {
    EXPECT_EQ(Input::acceleration(), Vec3::zero());
    Input::setAcceleration({0.3f, -0.9f, 0.1f});
    EXPECT_EQ(Input::acceleration(), (Vec3{0.3f, -0.9f, 0.1f}));
    log::Capture logs;
    // One bad component rejects the whole reading, and the last good one stays.
    Input::setAcceleration({std::nanf(""), 0, 0});
    EXPECT_EQ(Input::acceleration(), (Vec3{0.3f, -0.9f, 0.1f}));
    EXPECT_TRUE(logs.contains("not a number"));

    // Emulation takes the place of the fed reading. With no key held it shows a device at rest,
    // with 1 g straight down.
    Input::setAccelerationEmulated(true);
    EXPECT_EQ(Input::acceleration(), (Vec3{0, -1, 0}));
    Input::setKeyHeld("right", true);
    frames(1, 0.05);
    EXPECT_NEAR(Input::acceleration().x, 0.2f, 1e-5f);  // 4 g per second
    // Five more frames would bring the tilt to 1.2, but it stops at 0.5.
    frames(5, 0.05);
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-5f);  // half a g at most
    Input::setKeyHeld("right", false);
    Input::setKeyHeld("up", true);
    // With right let go, x falls back at the speed it rose, 0.5 - 0.2 = 0.3, while up raises z by
    // 0.2.
    frames(1, 0.05);
    EXPECT_NEAR(Input::acceleration().x, 0.3f, 1e-5f);
    EXPECT_NEAR(Input::acceleration().z, 0.2f, 1e-5f);
    // The new keys replace the arrows. Ten frames allow a change of 2, more than the 0.8 needed to
    // go from 0.3 to -0.5.
    Input::setEmulationKeys("a", "d", "w", "s");
    Input::setKeyHeld("up", false);
    Input::setKeyHeld("a", true);
    frames(10, 0.05);
    EXPECT_NEAR(Input::acceleration().x, -0.5f, 1e-5f);
    EXPECT_NEAR(Input::acceleration().z, 0.0f, 1e-5f);
    // Several keys per direction: any of them tilts.
    Input::setEmulationKeyLists({"a", "Left"}, {"d", "right"}, {}, {});
    // Left takes over from a, and the tilt must hold. The empty lists leave the other axis without
    // keys.
    Input::setKeyHeld("a", false);
    Input::setKeyHeld("left", true);
    frames(10, 0.05);
    EXPECT_NEAR(Input::acceleration().x, -0.5f, 1e-5f);
    Input::setKeyHeld("left", false);
    Input::setKeyHeld("d", true);
    frames(10, 0.05);
    EXPECT_NEAR(Input::acceleration().x, 0.5f, 1e-5f);
    Input::setKeyHeld("d", false);
    // The reading fed in before emulation was kept all along and comes back.
    Input::setAccelerationEmulated(false);
    EXPECT_EQ(Input::acceleration(), (Vec3{0.3f, -0.9f, 0.1f}));
}

TEST_F(InputTest, ScreenOrientationAndAllowedRotationsAreKept) {
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::size(), (Vec2{1280, 720}));
    // Going between landscape and portrait swaps width and height. Portrait upside down keeps the
    // portrait size.
    Screen::setOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::size(), (Vec2{720, 1280}));  // the screen turned round
    Screen::setOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::size(), (Vec2{720, 1280}));
    // Auto-rotation names no orientation of its own, so the screen keeps its present size.
    Screen::setOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::size(), (Vec2{720, 1280}));
    Screen::setOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::size(), (Vec2{1280, 720}));

    Screen::setAutorotate(ScreenOrientation::LandscapeLeft, false);
    Screen::setAutorotate(ScreenOrientation::Portrait, false);
    EXPECT_FALSE(Screen::autorotate(ScreenOrientation::LandscapeLeft));
    EXPECT_FALSE(Screen::autorotate(ScreenOrientation::Portrait));
    EXPECT_TRUE(Screen::autorotate(ScreenOrientation::LandscapeRight));
    // AutoRotation is a mode, not a way to hold the screen, so it does not count as an allowed
    // rotation, and trying to allow it only logs a warning.
    EXPECT_FALSE(Screen::autorotate(ScreenOrientation::AutoRotation));
    log::Capture logs;
    Screen::setAutorotate(ScreenOrientation::AutoRotation, true);
    EXPECT_EQ(logs.count(log::Level::Warning), 1);
    // Class-level state outlives a test, so reset() has to bring the allowed rotations back.
    Screen::reset();
    EXPECT_TRUE(Screen::autorotate(ScreenOrientation::LandscapeLeft));
}

TEST(InputEngines, EveryNewEngineAdvancesInputEvenAtAGoneOnesAddress) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Input::reset();
        // Each round's engine may have the address of the one before. Telling engines apart by
        // address alone would take the new one for already registered, and its input would not
        // advance.
        Engine engine;  // the same stack slot each round
        EXPECT_FALSE(Input::getKey("q")) << "a read first registers input with this engine";
        // The tap must be down after one step and up after the next. If input advanced twice in a
        // step, the down edge would be over before it could be read.
        Input::pressKey("q");
        engine.step(1.0 / 60);
        EXPECT_TRUE(Input::getKeyDown("q"));
        engine.step(1.0 / 60);
        EXPECT_TRUE(Input::getKeyUp("q")) << "advanced once a frame, not twice";
    }
    // Clears the key state, which is shared by the whole process, so the last round does not reach
    // later tests.
    Input::reset();
}
