/*
 * Keeps the screen size, orientation, allowed auto-rotations and requested display mode in one
 * process-wide record. A size or display mode out of range is refused with a warning and the old
 * value stays. Setting a concrete orientation may swap the sides of the size, while setSize leaves
 * the orientation alone. A display mode is only recorded here, with a serial number that grows on
 * each change.
 */
#include "engine/input/screen.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

namespace {
struct ScreenState {
    Vec2 size{1280, 720};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool allowed[4] = {true, true, true, true};
    DisplayMode display;
    unsigned displaySerial = 0;
};
ScreenState& state() {
    static ScreenState s;
    return s;
}
bool isLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
// Index into ScreenState::allowed. AutoRotation is not a concrete orientation and gives -1, which
// callers must check before indexing.
int slot(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return 0;
        case ScreenOrientation::PortraitUpsideDown: return 1;
        case ScreenOrientation::LandscapeLeft: return 2;
        case ScreenOrientation::LandscapeRight: return 3;
        default: return -1;
    }
}
}  // namespace

const char* orientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "portrait";
        case ScreenOrientation::PortraitUpsideDown: return "portrait upside down";
        case ScreenOrientation::LandscapeLeft: return "landscape left";
        case ScreenOrientation::LandscapeRight: return "landscape right";
        case ScreenOrientation::AutoRotation: return "auto-rotation";
    }
    return "?";
}

Vec2 Screen::size() { return state().size; }

const DisplayMode& Screen::displayMode() { return state().display; }

void Screen::requestDisplayMode(const DisplayMode& mode) {
    if (mode.width < 320 || mode.height < 240 || mode.width > 16384 || mode.height > 16384) {
        log::warn("Display mode ", mode.width, " x ", mode.height, " refused: sides run 320 x 240 to 16384");
        return;
    }
    auto& s = state();
    // Asking for the current mode again leaves the serial as it is, so the number moves only on a
    // real change.
    if (mode == s.display) return;
    s.display = mode;
    ++s.displaySerial;
}

unsigned Screen::displayModeSerial() { return state().displaySerial; }

void Screen::setSize(Vec2 pixels) {
    // The finite test is needed because NaN compares false with 1 and would pass the range test.
    if (!std::isfinite(pixels.x) || !std::isfinite(pixels.y) || pixels.x < 1 || pixels.y < 1) {
        log::warn("Screen size ", pixels.x, " x ", pixels.y, " refused: both sides must be at least one pixel");
        return;
    }
    state().size = pixels;
}

ScreenOrientation Screen::orientation() { return state().orientation; }

void Screen::setOrientation(ScreenOrientation o) {
    auto& s = state();
    s.orientation = o;
    if (o == ScreenOrientation::AutoRotation) return;
    bool wide = s.size.x > s.size.y;
    // 1280 x 720 set to Portrait becomes 720 x 1280; PortraitUpsideDown after that swaps nothing.
    // A square size fits either way.
    if (wide != isLandscape(o) && s.size.x != s.size.y) s.size = {s.size.y, s.size.x};
}

bool Screen::autorotate(ScreenOrientation o) {
    int i = slot(o);
    return i >= 0 && state().allowed[i];
}

void Screen::setAutorotate(ScreenOrientation o, bool allowed) {
    int i = slot(o);
    if (i < 0) {
        log::warn("Screen: auto-rotation can only be allowed per concrete orientation, not for ", orientationName(o));
        return;
    }
    state().allowed[i] = allowed;
}

void Screen::reset() {
    // The display mode belongs to the window, which outlives a launch.
    ScreenState fresh;
    // Mode and serial are carried over together, so code comparing serials sees no change from a
    // reset.
    fresh.display = state().display;
    fresh.displaySerial = state().displaySerial;
    state() = fresh;
}

}  // namespace eng
