// The headless platform, and falling back to it when no window can be opened.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/platform/platform.hpp"
#include "render_support.hpp"

using namespace eng;
using namespace rendertest;

namespace {

// Runs a block with the display variables unset, restoring them after.
struct NoDisplay {
    std::string x11, wayland;
    bool hadX11 = false, hadWayland = false;
    NoDisplay() {
        if (const char* v = std::getenv("DISPLAY")) { hadX11 = true; x11 = v; }
        if (const char* v = std::getenv("WAYLAND_DISPLAY")) { hadWayland = true; wayland = v; }
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
    }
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

}  // namespace
