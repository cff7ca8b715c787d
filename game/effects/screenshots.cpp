/*
 * Turns a pending request into a PNG on disk during the late update. Key presses and outside
 * callers just raise flags; lateUpdate clears them, then fits the size to the renderer, captures
 * the pixels, picks a free file name and writes, stopping at the first step that fails. A request
 * that fails is dropped, not retried on the next frame.
 */
#include "game/effects/screenshots.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/registry.hpp"
#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/png_writer.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/application.hpp"

namespace game {

// The screen is read once, here, so a later resize does not change the size: a 1280x720 screen
// gives 7680x4320. Both fields are registered and public, so they can be given other values
// afterwards.
screenshots_::screenshots_()
    : resWidth(static_cast<int>(eng::Screen::width()) * 6), resHeight(static_cast<int>(eng::Screen::height()) * 6) {}

std::string screenshots_::ScreenShotName(int width, int height) { return ScreenShotName(width, height, std::time(nullptr)); }

std::string screenshots_::ScreenShotName(int width, int height, std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    const std::string stem =
        eng::app::dataFolder("stuntline") + "/screen_" + std::to_string(width) + "x" + std::to_string(height) + "_" + stamp;
    std::string path = stem + ".png";
    std::error_code ec;
    // With an error code the test returns false on failure instead of throwing, so the loop ends
    // and the current name is used. The first shot of a second has no counter; the next gets "_2".
    for (int n = 2; std::filesystem::exists(path, ec); ++n) path = stem + "_" + std::to_string(n) + ".png";
    return path;
}

void screenshots_::fitToTarget(int& width, int& height, int maxSide) {
    // A limit of 0 or less counts as no limit, and a size that fits is never enlarged.
    if (maxSide <= 0 || (width <= maxSide && height <= maxSide)) return;
    // The smaller of the two ratios makes both sides fit: 8000x4000 with a limit of 4000 gives
    // 0.5, so 4000x2000.
    const double k = std::min(static_cast<double>(maxSide) / width, static_cast<double>(maxSide) / height);
    // Rounding down stays within the limit, and the clamp keeps a very thin shot from losing a
    // side: 10000x1 with a limit of 4000 would otherwise get a height of 0.
    width = std::clamp(static_cast<int>(std::floor(width * k)), 1, maxSide);
    height = std::clamp(static_cast<int>(std::floor(height * k)), 1, maxSide);
}

void screenshots_::lateUpdate() {
    static const eng::Input::KeyCode shotKeys[] = {eng::Input::keyCode("k"), eng::Input::keyCode("f12")};
    if (eng::Input::anyKeyDown() && (eng::Input::getKeyDown(shotKeys[0]) || eng::Input::getKeyDown(shotKeys[1])))
        takeHiResShot = true;
    if (!takeHiResShot && !takescreenshot) return;
    // Cleared before any step that can fail; left set, a missing camera would log its warning
    // every frame.
    takescreenshot = false;
    takeHiResShot = false;

    auto* camera = gameObject().getComponent<eng::Camera>();
    eng::RenderSystem* render = eng::RenderSystem::of(eng::Engine::current());
    if (!camera || !render) {
        eng::log::warn("Screenshot not taken: ", camera ? "nothing is drawn in this run (headless)" : "no camera on '" + gameObject().name() + "'");
        return;
    }
    int w = resWidth, h = resHeight;
    const int maxSide = render->renderer().maxTargetSize();
    fitToTarget(w, h, maxSide);
    if (w != resWidth || h != resHeight)
        eng::log::warn("Screenshot of ", resWidth, "x", resHeight, " is larger than the renderer's largest target (",
                       maxSide, " a side): taking ", w, "x", h, " instead");
    std::vector<std::uint8_t> rgba;
    if (!render->captureCamera(*camera, w, h, rgba)) return;
    // Named after the fitted size, so the file name matches the pixels in it.
    const std::string path = ScreenShotName(w, h);
    if (!eng::writePng(path, w, h, 4, rgba.data())) return;
    eng::log::info("Took screenshot to: ", path);
}

void screenshots_::registerType() {
    eng::registerType<screenshots_>("screenshots_")
        .field("resWidth", &screenshots_::resWidth)
        .field("resHeight", &screenshots_::resHeight)
        .field("takescreenshot", &screenshots_::takescreenshot)
        .field("takeHiResShot", &screenshots_::takeHiResShot)
        .action("TakeHiResShot", &screenshots_::TakeHiResShot);
}

}  // namespace game
