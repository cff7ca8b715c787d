/*
 * Runs the game's window and input on SDL2. open() starts SDL, a window and a GL context; each
 * frame pumpEvents() applies any new display mode and then passes every waiting SDL event to
 * handle(), and present() shows the finished picture. handle() turns SDL's units, ids and names
 * into the engine's and calls the matching callback in events_ if it is set. Pointer positions
 * depend on the sizes stored by refreshSize(), so that has to run after anything that resizes the
 * window. Fingers and gamepads live in maps from SDL's ids to the small numbers the callbacks
 * report.
 */
#include "engine/platform/sdl_platform.hpp"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

#include "engine/core/log.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/renderer.hpp"

namespace eng {

namespace {

// Null gives an empty string. The cast to unsigned char matters: std::tolower is undefined for
// negative values, which plain char can hold for non-ASCII bytes.
std::string lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The layout's name comes first ("Left Shift" becomes "left shift"), and the physical key's name
// stands in where the layout has none. If both are empty the result is empty and handle() drops
// the key.
std::string keyName(const SDL_Keysym& k) {
    std::string name = lower(SDL_GetKeyName(k.sym));
    if (name.empty()) name = lower(SDL_GetScancodeName(k.scancode));
    return name;
}

// Maps SDL's -32768..32767 to -1..1. The clamp is for the low end, where -32768 / 32767 falls just
// below -1. SDL's stick y grows downwards, hence the sign change; triggers run 0..32767 and come
// out as 0..1.
float axisValue(Uint8 axis, Sint16 raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;  // up is +
    return v;
}

// SDL counts left 1, middle 2, right 3, while the engine has right before middle, so those two are
// swapped. Further buttons just shift down by one: SDL's 4 becomes 3.
int mouseButton(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return static_cast<int>(b) - 1;
    }
}

}  // namespace

Vec3 gravityFromSdlAccelerometer(const float a[3]) {
    // SDL reads +9.8 away from the earth at rest; we report the pull of gravity itself.
    const float k = -1.0f / SDL_STANDARD_GRAVITY;
    // Lying face up, SDL gives about (0, 0, 9.8), which becomes (0, 0, -1).
    return {a[0] * k, a[1] * k, a[2] * k};
}

// When init() fails halfway, p's destructor releases whatever was already acquired, so init() can
// simply return false at any step.
std::unique_ptr<SdlPlatform> SdlPlatform::open(const WindowOptions& options) {
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    if (!p->init(options)) return nullptr;
    return p;
}

// Video and a GL context are required; controllers and sensors are optional and their absence does
// not fail the start. subsystems_ gathers only what really started, since the destructor quits
// exactly those bits.
bool SdlPlatform::init(const WindowOptions& options) {
    // SDL_MAIN_HANDLED leaves main() to the program, so SDL has to be told that start-up is done
    // before it is initialised.
    SDL_SetMainReady();
    // Touches are reported as touches and the mouse as the mouse, never one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error("Window: SDL video does not start: ", SDL_GetError());
        return false;
    }
    subsystems_ = SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
        subsystems_ |= SDL_INIT_GAMECONTROLLER;
    else
        log::info("Window: no game controller support: ", SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) subsystems_ |= SDL_INIT_SENSOR;

    // Mesa's software rasteriser takes its thread count when the context is made; a count the
    // user set is kept. Other drivers ignore it.
    if (!std::getenv("LP_NUM_THREADS"))
        if (int threads = softwareRasterThreads(usableCpuCores()); threads > 0)
            ::setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    // The preferred API is tried first and the other only if that fails; createWindow() cleans up
    // after a failed try.
    bool ok = createWindow(options, options.preferGles) || createWindow(options, !options.preferGles);
    if (!ok) {
        log::error("Window: no window with an OpenGL ES 3.0 or OpenGL 3.3 core context could be opened");
        return false;
    }
    // The swap interval belongs to the current context, so this can only come after
    // createWindow(). A refusal is logged and the game runs on without vsync.
    if (options.vsync && SDL_GL_SetSwapInterval(1) != 0)
        log::info("Window: vsync unavailable: ", SDL_GetError());
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    refreshSize();

    if (subsystems_ & SDL_INIT_SENSOR) {
        // Only the first accelerometer is used: the loop ends there even if it cannot be opened,
        // and accel_ then stays null.
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                accel_ = SDL_SensorOpen(i);
                if (accel_) {
                    // Sensor events carry the instance id, not the device index i, so this is what
                    // handle() compares with.
                    accelId_ = SDL_SensorGetInstanceID(accel_);
                    log::info("Window: accelerometer '", SDL_SensorGetName(accel_), "'");
                }
                break;
            }
    }
    // An ES version string already starts with "OpenGL ES", so the prefix is added for desktop GL
    // alone.
    log::info("Window: ", size_.width, "x", size_.height, " pixels, ", gles_ ? "" : "OpenGL ",
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

// Makes the window and context for one API. The members are set only at the very end, and each
// failure destroys what was made, so init() can call this again for the other API.
bool SdlPlatform::createWindow(const WindowOptions& o, bool gles) {
    // Attributes are global to SDL and read when the window and context are created: the reset
    // keeps a first try's values out of the second, and all of them must be set before
    // SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // No depth buffer on the window: frames are drawn offscreen (framebuffer objects are core in
    // ES 3.0 and GL 3.3) and only copied here, and a software renderer would keep one for nothing.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    // Width and height fall back separately: 0 x 600 opens as 1280 x 600.
    int w = o.width > 0 ? o.width : 1280, h = o.height > 0 ? o.height : 720;
    SDL_Window* win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!win) {
        log::info("Window: no ", gles ? "GLES" : "GL core", " window: ", SDL_GetError());
        return false;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(win);
    if (!ctx) {
        log::info("Window: no ", gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core", " context: ", SDL_GetError());
        SDL_DestroyWindow(win);
        return false;
    }
    // epoxy's queries below ask the current context, so it must be made current first.
    SDL_GL_MakeCurrent(win, ctx);
    // A driver may hand back less than asked for; the renderer needs ES 3.0 or 3.3 core.
    bool desktop = epoxy_is_desktop_gl();
    // Ten times the major version plus the minor: 3.3 reads as 33, ES 3.0 as 30.
    int version = epoxy_gl_version();
    if (desktop == gles || version < (gles ? 30 : 33)) {
        log::info("Window: the ", gles ? "GLES" : "GL core", " context offered is ", desktop ? "desktop " : "ES ",
                  version / 10, ".", version % 10, "; not used");
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(win);
        return false;
    }
    window_ = win;
    context_ = ctx;
    gles_ = gles;
    return true;
}

// Also runs after a partly failed init(), hence the checks. Pads and the sensor close before their
// subsystems quit, and the context goes before its window.
SdlPlatform::~SdlPlatform() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
    pads_.clear();
    if (accel_) SDL_SensorClose(accel_);
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

void SdlPlatform::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Reads the size in window points, which mouse events use, and in pixels, which the engine uses.
// On high-DPI displays the two differ.
void SdlPlatform::refreshSize() {
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    size_ = {w, h};
    publishSize(size_);
}

// Scales points to pixels and turns y upwards. With an 800x600 window and 1600x1200 pixels, point
// (100, 50) becomes (200, 1100). A window size of 0 uses scale 1 rather than dividing by it.
void SdlPlatform::toPixels(float wx, float wy, float& px, float& py) const {
    float sx = windowW_ > 0 ? static_cast<float>(size_.width) / static_cast<float>(windowW_) : 1.0f;
    float sy = windowH_ > 0 ? static_cast<float>(size_.height) / static_cast<float>(windowH_) : 1.0f;
    px = wx * sx;
    py = static_cast<float>(size_.height) - wy * sy;
}

// Returns the finger's pointer id, or -1 if it is unknown and allocate is false. New fingers get
// the lowest free id from 1 up, as 0 is the mouse.
int SdlPlatform::fingerSlot(std::int64_t finger, bool allocate) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!allocate) return -1;
    int id = 1;
    // The map is ordered by finger, not by id, so after each clash the search starts over with the
    // next id. With ids 2 and 1 in use it tries 1, then 2, and settles on 3.
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& [f, slot] : fingers_)
            if (slot == id) { taken = true; ++id; break; }
    }
    fingers_[finger] = id;
    return id;
}

// Takes a device index, which is only good for opening; the pad is then stored under its instance
// id, which later events carry. A pad that is already open is ignored, so a repeated "added" event
// does no harm.
void SdlPlatform::openController(int deviceIndex) {
    SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (instance < 0 || pads_.count(instance)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) {
        log::warn("Gamepad ", deviceIndex, " could not be opened: ", SDL_GetError());
        return;
    }
    // Lowest free number, found as in fingerSlot() but from 0: with pads 0 and 2 connected the new
    // one is 1.
    int number = 0;
    for (bool taken = true; taken; ) {
        taken = false;
        for (auto& [id, pad] : pads_)
            if (pad.number == number) { taken = true; ++number; break; }
    }
    pads_[instance] = Pad{c, number};
    log::info("Gamepad ", number, " connected: ", SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?");
    if (events_.onGamepad) events_.onGamepad(number, true);
}

// Takes the instance id. The number is copied out first because erasing the entry destroys it, and
// the callback still needs it.
void SdlPlatform::closeController(std::int32_t instance) {
    auto it = pads_.find(instance);
    if (it == pads_.end()) return;
    int number = it->second.number;
    SDL_GameControllerClose(it->second.controller);
    pads_.erase(it);
    log::info("Gamepad ", number, " disconnected");
    if (events_.onGamepad) events_.onGamepad(number, false);
}

void SdlPlatform::applyDisplayMode() {
    if (displaySerial_ == Screen::displayModeSerial()) return;
    // Stored before the mode is tried, so a refused request is logged once and not repeated every
    // frame.
    displaySerial_ = Screen::displayModeSerial();
    const DisplayMode& m = Screen::displayMode();
    if (SDL_SetWindowFullscreen(window_, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        log::warn("Window: fullscreen ", m.fullscreen ? "on" : "off", " refused: ", SDL_GetError());
    // Size and position are set only for windowed mode, after fullscreen has been left; a
    // fullscreen window takes the desktop's size.
    if (!m.fullscreen) {
        SDL_SetWindowSize(window_, m.width, m.height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (SDL_GL_SetSwapInterval(m.vsync ? 1 : 0) != 0)
        log::info("Window: vsync ", m.vsync ? "on" : "off", " unavailable: ", SDL_GetError());
    // Because size_ is updated here, SDL's own size event for the same change later finds no
    // difference and onResize is not called twice.
    ScreenSize before = size_;
    refreshSize();
    if ((size_.width != before.width || size_.height != before.height) && events_.onResize)
        events_.onResize(size_.width, size_.height);
    log::info("Window: ", m.fullscreen ? "fullscreen" : "windowed", ", ", size_.width, "x", size_.height,
              " pixels, vsync ", m.vsync ? "on" : "off");
}

void SdlPlatform::pumpEvents() {
    // Comes before the events so that their positions are converted with the new size.
    applyDisplayMode();
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        requestQuit();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        // SDL can send both of these for one resize; comparing with the old size lets only the
        // first reach onResize.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: {
            ScreenSize before = size_;
            refreshSize();
            if ((size_.width != before.width || size_.height != before.height) && events_.onResize)
                events_.onResize(size_.width, size_.height);
            break;
        }
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (events_.onFocus) events_.onFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (events_.onFocus) events_.onFocus(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            requestQuit();
            break;
        default: break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.repeat) break;
        std::string name = keyName(e.key.keysym);
        if (!name.empty() && events_.onKey) events_.onKey(name, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        float x, y;
        toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), x, y);
        // A motion event does not say here whether the button is held, so the state kept from the
        // last press or release tells a drag from a hover.
        if (events_.onPointer) events_.onPointer(0, x, y, mouseDown_);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        int button = mouseButton(e.button.button);
        // Every button is reported here, but only the left one also acts as pointer 0 below.
        if (events_.onMouseButton) events_.onMouseButton(button, down);
        if (button == 0) {
            mouseDown_ = down;
            float x, y;
            toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), x, y);
            if (events_.onPointer) events_.onPointer(0, x, y, down);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With "natural" scrolling SDL delivers the values reversed; flipping them back keeps +y
        // away from the user.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        if (events_.onScroll) events_.onScroll(e.wheel.preciseX * flip, e.wheel.preciseY * flip);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Only a press may claim a new id.
        int id = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (id < 0) break;  // motion of a finger whose press we never saw
        bool down = e.type != SDL_FINGERUP;
        // The id is already copied, so the release is still reported under it while the number
        // becomes free for the next finger.
        if (!down) fingers_.erase(e.tfinger.fingerId);
        // SDL gives touches as 0..1 of the window with y down: (0.25, 0.1) on 1000x500 pixels
        // becomes (250, 450).
        float x = std::clamp(e.tfinger.x, 0.0f, 1.0f) * static_cast<float>(size_.width);
        float y = (1.0f - std::clamp(e.tfinger.y, 0.0f, 1.0f)) * static_cast<float>(size_.height);
        if (events_.onPointer) events_.onPointer(id, x, y, down);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // SDL also sends this for pads plugged in before the start, so init() does not look for
        // them. Here "which" is a device index; in the removal and input events it is the instance
        // id.
        openController(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        closeController(e.cdevice.which);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(e.caxis.which);
        if (it == pads_.end() || !events_.onAxis) break;
        const char* name = SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(e.caxis.axis));
        if (name) events_.onAxis(it->second.number, name, axisValue(e.caxis.axis, e.caxis.value));
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        auto it = pads_.find(e.cbutton.which);
        if (it == pads_.end() || !events_.onButton) break;
        const char* name =
            SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button));
        if (name) events_.onButton(it->second.number, name, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_SENSORUPDATE: {
        if (!accel_ || e.sensor.which != accelId_ || !events_.onAccelerometer) break;
        events_.onAccelerometer(gravityFromSdlAccelerometer(e.sensor.data));
        break;
    }
    default: break;
    }
}

// With vsync on, the swap may wait for the display.
void SdlPlatform::present() { SDL_GL_SwapWindow(window_); }

}  // namespace eng
