#include "engine/input/screen.hpp"

#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

namespace {
struct ScreenState {
    Vec2 size{1280, 720};
    ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
    bool allowed[4] = {true, true, true, true};
};
ScreenState& state() {
    static ScreenState s;
    return s;
}
bool isLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}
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

void Screen::setSize(Vec2 pixels) {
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

void Screen::reset() { state() = ScreenState{}; }

}  // namespace eng
