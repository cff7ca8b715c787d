#pragma once
// The platform: a window with a GL context, or nothing at all (headless). It takes part in every
// frame as an engine system: beginFrame pumps the OS events into PlatformEvents, endFrame shows
// the frame the renderer drew (buffer swap, vsync). Attach it before the input system so input
// sees this frame's events.
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/platform_events.hpp"
#include "engine/render/render_frame.hpp"

namespace eng {

class Renderer;
struct RenderOptions;

struct WindowOptions {
    std::string title = "Game";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    bool vsync = true;
    // Try an OpenGL ES 3.0 context first (as phones have) instead of desktop 3.3 core; either
    // way the other is the fallback. Desktop first by default: the renderer uses only what both
    // have, and Mesa's software rasteriser reaches its fast paths (plain texture stretches and
    // blends on BGRA targets) only in desktop contexts, about 4 ms a frame on two cores.
    bool preferGles = false;
};

class Platform : public EngineSystem {
public:
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Whether a window can be opened here: a display is named (DISPLAY / WAYLAND_DISPLAY) and
    // SDL's video starts.
    static bool displayAvailable();
    // A window when `headless` is false and one can be opened (else logged, and headless).
    static std::unique_ptr<Platform> create(const WindowOptions& options, bool headless);

    // The renderer that fits: OpenGL when there is a GL context, else the null one.
    std::unique_ptr<Renderer> createRenderer();
    std::unique_ptr<Renderer> createRenderer(const RenderOptions& options);

    // Joins the engine's systems (once; leaves them when this platform is destroyed).
    void attach(Engine& engine);

    PlatformEvents& events() { return events_; }
    virtual bool hasWindow() const = 0;
    virtual bool hasGraphics() const = 0;  // a current GL context
    virtual ScreenSize drawableSize() const = 0;
    virtual bool hasAccelerometer() const { return false; }
    virtual void setTitle(const std::string& /*title*/) {}

    bool quitRequested() const { return quit_; }
    void requestQuit();

    // Delivers the OS events gathered since the last call.
    virtual void pumpEvents() = 0;
    // Shows the drawn frame.
    virtual void present() = 0;

    void beginFrame(double) override { pumpEvents(); }
    void endFrame() override { present(); }

protected:
    Platform() = default;
    // Tells the engine's Screen (which the UI lays out to) the drawable size.
    static void publishSize(ScreenSize size);
    PlatformEvents events_;

private:
    bool quit_ = false;
    Engine* engine_ = nullptr;
};

// No window, no events; the screen size is whatever the caller says (the UI lays out to it).
// Input reaches a headless run through Input's own feeding calls (tests, replays).
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(ScreenSize size = {1280, 720});
    bool hasWindow() const override { return false; }
    bool hasGraphics() const override { return false; }
    ScreenSize drawableSize() const override { return size_; }
    void setSize(ScreenSize s);
    void pumpEvents() override {}
    void present() override {}

private:
    ScreenSize size_;
};

}  // namespace eng
