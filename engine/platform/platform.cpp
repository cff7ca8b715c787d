/*
 * Chooses between an SDL window and a headless platform, and between the OpenGL and null
 * renderers, falling back to the lesser one with a log message. It also ties a platform's lifetime
 * to the engine's system list and passes usable sizes on to Screen.
 */
#include "engine/platform/platform.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/platform/sdl_platform.hpp"
#include "engine/render/gl_renderer.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

Platform::~Platform() {
    // engine_ is a plain pointer, so the engine must outlive an attached platform.
    if (engine_) engine_->removeSystem(this);
}

void Platform::attach(Engine& engine) {
    if (engine_ == &engine) return;
    if (engine_) engine_->removeSystem(this);
    engine_ = &engine;
    engine.addSystem(this);
}

void Platform::requestQuit() {
    // Set before the callback, so quitRequested() is already true inside onQuit.
    quit_ = true;
    if (events_.onQuit) events_.onQuit();
}

bool Platform::displayAvailable() {
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset, and either display is enough.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return false;
#endif
    // SDL_MAIN_HANDLED leaves main to the program, so SDL must be told it is ready before it
    // starts.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // SDL counts subsystem starts, so this undoes just the probe's own and leaves an open window's
    // video running.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

std::unique_ptr<Platform> Platform::create(const WindowOptions& options, bool headless) {
    if (!headless) {
        if (!displayAvailable()) {
            log::warn("Window: no display available; running headless");
        } else if (auto p = SdlPlatform::open(options)) {
            return p;
        } else {
            log::warn("Window: could not be opened; running headless");
        }
    }
    // Each side falls back by itself: 0 x 600 becomes 1280 x 600.
    int w = options.width > 0 ? options.width : 1280, h = options.height > 0 ? options.height : 720;
    return std::make_unique<HeadlessPlatform>(ScreenSize{w, h});
}

std::unique_ptr<Renderer> Platform::createRenderer() { return createRenderer(RenderOptions{}); }

std::unique_ptr<Renderer> Platform::createRenderer(const RenderOptions& options) {
    if (hasGraphics()) {
        if (auto gl = GlRenderer::create(options)) return gl;
        log::error("Renderer: OpenGL could not be set up; nothing will be drawn");
    }
    return std::make_unique<NullRenderer>();
}

void Platform::publishSize(ScreenSize size) {
    if (size.width > 0 && size.height > 0)  // a minimised window keeps the last layout
        Screen::setSize({static_cast<float>(size.width), static_cast<float>(size.height)});
}

HeadlessPlatform::HeadlessPlatform(ScreenSize size) : size_(size) { publishSize(size_); }

void HeadlessPlatform::setSize(ScreenSize s) {
    if (s.width == size_.width && s.height == size_.height) return;
    size_ = s;
    publishSize(s);
    // Runs after publishSize, so a handler sees Screen already updated; a size with a zero side is
    // still reported here though Screen keeps its last one.
    if (events_.onResize) events_.onResize(s.width, s.height);
}

}  // namespace eng
