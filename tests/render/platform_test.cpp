// The headless platform, and falling back to it when no window can be opened.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/platform/input_bridge.hpp"
#include "engine/platform/platform.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// Runs a block with the display variables unset, restoring them after.
struct NoDisplay {
    // The flags tell a variable that was unset from one set to an empty string, so each is put
    // back as it was found.
    std::string x11, wayland;
    bool hadX11 = false, hadWayland = false;
    NoDisplay() {
        // The value is copied before unsetenv, because the pointer from getenv may not survive a
        // change to the environment.
        if (const char* v = std::getenv("DISPLAY")) { hadX11 = true; x11 = v; }
        if (const char* v = std::getenv("WAYLAND_DISPLAY")) { hadWayland = true; wayland = v; }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
    // The environment belongs to the whole process, so later tests would see the change. Restoring
    // in the destructor also covers a test that an ASSERT ends early.
    ~NoDisplay() {
        if (hadX11) setenv("DISPLAY", x11.c_str(), 1);
        if (hadWayland) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
    }
};

TEST(Platform_, WithoutADisplayTheGameRunsHeadlessAndSaysSo) {
    NoDisplay none;
    EXPECT_FALSE(Platform::displayAvailable());
    log::Capture cap;
    WindowOptions opts;
    opts.width = 640;
    opts.height = 480;
    // The false leaves the choice to the platform, so going headless here must come from the
    // missing display; the other tests pass true to ask for it.
    auto p = Platform::create(opts, false);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->hasWindow());
    EXPECT_TRUE(cap.contains("no display"));
    EXPECT_EQ(p->drawableSize().width, 640);
    auto r = p->createRenderer();
    EXPECT_STREQ(r->backendName(), "null");
}

TEST(Platform_, HeadlessTakesPartInFramesAndReportsResizes) {
    SceneKit kit;
    auto p = Platform::create({}, true);
    auto* headless = dynamic_cast<HeadlessPlatform*>(p.get());
    ASSERT_NE(headless, nullptr);
    std::vector<std::pair<int, int>> sizes;
    p->events().onResize = [&](int w, int h) { sizes.emplace_back(w, h); };
    p->attach(kit.engine);
    p->attach(kit.engine);  // once only
    auto renderer = p->createRenderer();
    {
        RenderSystem system(kit.engine, *renderer, [&] { return p->drawableSize(); });
        kit.camera("Cam", {0, 0, -5}, {0, 0, 0});
        kit.engine.step(1.0 / 60);
        headless->setSize({320, 200});
        // Setting the same size again is not a resize: sizes must end with one entry.
        headless->setSize({320, 200});
        kit.engine.step(1.0 / 60);
        EXPECT_EQ(system.lastFrame().views.at(0).width, 320);
        EXPECT_EQ(renderer->stats().frames, 2);
    }
    kit.engine.step(1.0 / 60);
    EXPECT_EQ(renderer->stats().frames, 2) << "a destroyed render system leaves the engine's frames";
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{320, 200}}));
    p->requestQuit();
    EXPECT_TRUE(p->quitRequested());
    p.reset();
    kit.engine.step(1.0 / 60);  // the platform left the engine when destroyed
}

TEST(Platform_, ConnectedInputSeesKeysPointersAndTouches) {
    SceneKit kit;
    // Input and Screen hold static state shared by all tests, so values left by an earlier one are
    // cleared first.
    Input::reset();
    Screen::reset();
    auto p = Platform::create({}, true);
    p->attach(kit.engine);  // before the input system, as the app does
    InputSystem::ensure(kit.engine);
    connectInput(*p);
    EXPECT_TRUE(Input::accelerationEmulated()) << "no accelerometer here: tilting comes from the keyboard";
    PlatformEvents& ev = p->events();
    auto frame = [&] { kit.engine.step(1.0 / 60); };

    // Events arrive between frames, and the step that follows makes them visible to the getters.
    ev.onKey("left shift", true);
    ev.onPointer(0, 100, 50, false);
    ev.onMouseButton(1, true);
    frame();
    EXPECT_TRUE(Input::getKeyDown("left shift"));
    EXPECT_EQ(Input::mousePosition(), (Vec2{100, 50}));
    EXPECT_TRUE(Input::getMouseButton(1));
    EXPECT_FALSE(Input::getMouseButton(0));

    // Finger ids are one below pointer ids, pointer 0 being the one the mouse position follows.
    ev.onPointer(2, 10, 20, true);  // the second finger: id 1
    frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::getTouch(0).fingerId, 1);
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Began);
    // The same pointer reported down again, elsewhere, moves the existing touch and does not begin
    // another.
    ev.onPointer(2, 30, 20, true);
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::getTouch(0).position, (Vec2{30, 20}));
    ev.onPointer(2, 30, 20, false);
    ev.onPointer(2, 30, 20, false);  // a second release is not a second touch
    frame();
    EXPECT_EQ(Input::getTouch(0).phase, TouchPhase::Ended);
    // Ended lasts a single frame; the touch is gone from the next one.
    frame();
    EXPECT_EQ(Input::touchCount(), 0);
    ev.onKey("left shift", false);
    frame();
    EXPECT_TRUE(Input::getKeyUp("left shift"));

    // A gamepad: the stick steers, the triggers make one pedal axis, buttons are "pad" keys.
    ev.onAxis(0, "leftx", -0.5f);
    ev.onAxis(0, "righttrigger", 0.8f);
    // The pedal axis is the right trigger less the left: 0.8 - 0.3 = 0.5. Each trigger can still
    // be read alone under its "pad" name.
    ev.onAxis(0, "lefttrigger", 0.3f);
    ev.onButton(0, "a", true);
    frame();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), -0.5f);
    EXPECT_NEAR(Input::getAxis("Vertical"), 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(Input::getAxis("pad righttrigger"), 0.8f);
    EXPECT_TRUE(Input::getKey("pad a"));
    ev.onAxis(0, "leftx", 7.0f);  // out of range is clamped
    // No frame is stepped in between, so an axis value counts as soon as its event arrives.
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 1.0f);
    Input::reset();
    EXPECT_FLOAT_EQ(Input::getAxis("Horizontal"), 0.0f);
}

TEST(Platform_, TheScreenTakesTheDrawableSize) {
    Screen::reset();
    // Constructing the platform is enough to set the screen size, before any frame runs.
    HeadlessPlatform p({800, 480});
    EXPECT_EQ(Screen::size(), (Vec2{800, 480}));
    p.setSize({1024, 600});
    EXPECT_EQ(Screen::size(), (Vec2{1024, 600}));
    p.setSize({0, 0});  // minimised: the layout stays
    EXPECT_EQ(Screen::size(), (Vec2{1024, 600}));
    // Puts the shared screen state back so that this size does not reach later tests.
    Screen::reset();
}

}  // namespace
