#pragma once
// A high-resolution screenshot taker on a camera object: "k" or F12 (or `takescreenshot` set
// from outside) renders this object's camera once at resWidth x resHeight into an offscreen
// target and writes it as a PNG into the data folder. The shot shows what the camera sees; the
// UI overlay is not in it.
#include <ctime>
#include <string>

#include "engine/core/component.hpp"

namespace game {

class screenshots_ : public eng::Component {
public:
    int resWidth = 0, resHeight = 0;  // 6 x the screen's size when made
    bool takescreenshot = false;      // a one-shot request from outside
    bool takeHiResShot = false;       // the internal request

    screenshots_();
    void TakeHiResShot() { takeHiResShot = true; }
    void lateUpdate() override;
    // "<data folder>/screen_<w>x<h>_<yyyy-MM-dd_HH-mm-ss>.png" for the local time now (or
    // `when`). A name already taken gets a counter before the extension ("..._07_2.png"), so a
    // second shot in the same second keeps the first.
    static std::string ScreenShotName(int width, int height);
    static std::string ScreenShotName(int width, int height, std::time_t when);
    // The size to render for a request of width x height when no side may exceed `maxSide`:
    // the same shape, scaled down to fit (unchanged when it fits).
    static void fitToTarget(int& width, int& height, int maxSide);

    static void registerType();
};

}  // namespace game
