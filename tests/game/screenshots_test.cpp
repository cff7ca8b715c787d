// Screenshots: the file name and its counter, the clamp to the renderer's largest target, one
// file for two requests in a frame, and a run that draws nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/input/input.hpp"
#include "engine/input/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "game/effects/screenshots.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;
namespace fs = std::filesystem;

namespace {

// Draws nothing on screen; renders pictures as a gradient, with targets of at most `maxSide`.
class PictureRenderer : public Renderer {
public:
    // Smaller than the 1920 x 1080 that the tests' screen leads to, so a shot has to be scaled
    // down.
    int maxSide = 1000;
    // Counts the renders, which tells one shared picture apart from two that were written to one
    // file.
    int pictures = 0;
    const char* backendName() const override { return "picture"; }
    // Saving straight from the screen fails here, so a picture can only come from renderToImage.
    bool saveScreenshot(const std::string&) override { return false; }
    int maxTargetSize() const override { return maxSide; }
    // Fills the picture with opaque white at four bytes a pixel, then writes the row number into
    // the first byte of each row. The number wraps at 256, so row 300 holds 44.
    bool renderToImage(const RenderFrame& frame, std::vector<std::uint8_t>& rgba) override {
        ++pictures;
        const int w = frame.screen.width, h = frame.screen.height;
        rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
        for (int y = 0; y < h; ++y) rgba[static_cast<std::size_t>(y * w) * 4] = static_cast<std::uint8_t>(y);
        return true;
    }

protected:
    int draw(const RenderFrame&) override { return 0; }
};

// The data folder in a fresh temporary place for each test.
struct Shots : ::testing::Test, GameFixture {
    // The process id keeps test processes that run at once apart.
    fs::path home = fs::temp_directory_path() / ("stuntline-shots-" + std::to_string(::getpid()));
    // getenv gives null for an unset variable, and a std::string must not be built from null,
    // hence the test first. An empty value and an unset one look the same afterwards, and the
    // destructor unsets the variable for both.
    std::string oldHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    Shots() {
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        // Six times this size is the 1920 x 1080 that a new screenshots_ component starts with.
        Screen::setSize({320, 180});
    }
    // The environment, the screen and the input are shared by the whole process, so each is put
    // back for the tests that follow.
    ~Shots() override {
        if (oldHome.empty()) ::unsetenv("XDG_DATA_HOME");
        else ::setenv("XDG_DATA_HOME", oldHome.c_str(), 1);
        Screen::reset();
        Input::reset();
        fs::remove_all(home);
    }
    // The folder must exist, because directory_iterator throws otherwise. The order of the paths
    // is not fixed.
    std::vector<fs::path> pngs() const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(home / "stuntline"))
            if (e.path().extension() == ".png") out.push_back(e.path());
        return out;
    }
    GameObject* camera() {
        GameObject* cam = engine.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        return cam;
    }
};

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the first chunk's length and type at 4 bytes
    // each, so width is at 16 and height at 20.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A file shorter than 24 bytes makes the read fail, which gives {-1, -1} too.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {-1, -1};
    // PNG numbers have their high byte first: 0, 0, 3, 232 is 3 * 256 + 232 = 1000.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

}  // namespace

TEST_F(Shots, NamesFollowThePatternAndCountWhenTaken) {
    std::tm t{};
    t.tm_year = 2020 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 23;
    t.tm_min = 59;
    t.tm_sec = 7;
    // Lets mktime work out daylight saving itself. The fields are local time, as is the time
    // expected in the name, so the test is not tied to one time zone.
    t.tm_isdst = -1;
    const std::time_t when = std::mktime(&t);
    const std::string folder = (home / "stuntline").string();
    std::string first = screenshots_::ScreenShotName(6480, 3240, when);
    EXPECT_EQ(first, folder + "/screen_6480x3240_2020-01-31_23-59-07.png");
    // The counter goes by the files present, so a file must be written before the next call gives
    // another name.
    std::ofstream(first) << "x";
    std::string second = screenshots_::ScreenShotName(6480, 3240, when);
    EXPECT_EQ(second, folder + "/screen_6480x3240_2020-01-31_23-59-07_2.png") << "the same second keeps the first shot";
    std::ofstream(second) << "x";
    EXPECT_EQ(screenshots_::ScreenShotName(6480, 3240, when), folder + "/screen_6480x3240_2020-01-31_23-59-07_3.png");
}

TEST(ShotSizes, AnOversizeShotShrinksToTheLargestTargetKeepingItsShape) {
    // ew and eh are the expected size. For 7680 x 4320 within 4096 the width becomes 4096 and the
    // height 4320 * 4096 / 7680 = 2304.
    struct Case { int w, h, max, ew, eh; };
    const Case cases[] = {
        {1920, 1080, 4096, 1920, 1080},   // fits
        {7680, 4320, 4096, 4096, 2304},   // wide
        {3240, 6480, 4096, 2048, 4096},   // tall
        {23040, 12960, 16384, 16384, 9216},
        {100, 100, 0, 100, 100},          // no limit known
    };
    for (const Case& c : cases) {
        // fitToTarget changes its arguments, so copies keep the original size for the failure
        // message.
        int w = c.w, h = c.h;
        screenshots_::fitToTarget(w, h, c.max);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h << " within " << c.max;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h << " within " << c.max;
    }
}

TEST_F(Shots, KeyAndRequestInOneFrameWriteOneClampedPng) {
    PictureRenderer renderer;
    RenderSystem render(engine, renderer, [] { return ScreenSize{320, 180}; });
    GameObject* cam = camera();
    auto* shot = cam->addComponent<screenshots_>();
    EXPECT_EQ(shot->resWidth, 1920) << "six times the screen";
    EXPECT_EQ(shot->resHeight, 1080);
    frames(1);
    log::Capture logs;
    // The key and the flag both ask for a shot before the same frame runs.
    Input::pressKey("k");
    shot->takescreenshot = true;
    frames(1);
    ASSERT_EQ(pngs().size(), 1u);
    EXPECT_EQ(renderer.pictures, 1);
    EXPECT_FALSE(shot->takescreenshot);
    EXPECT_FALSE(shot->takeHiResShot);
    // 1920 shrinks to 1000, and 1080 * 1000 / 1920 = 562.5 is cut to 562.
    EXPECT_EQ(pngSize(pngs()[0]), (std::pair{1000, 562}));
    EXPECT_NE(pngs()[0].filename().string().find("screen_1000x562_"), std::string::npos);
    EXPECT_TRUE(logs.contains("larger than the renderer's largest target"));
    EXPECT_TRUE(logs.contains("Took screenshot to: " + pngs()[0].string()));

    frames(3);
    EXPECT_EQ(renderer.pictures, 1) << "one shot per request";
    Input::pressKey("f12");
    frames(1);
    EXPECT_EQ(pngs().size(), 2u) << "F12 too, and a shot in the same second keeps the first";
}

TEST_F(Shots, WithNothingDrawingTheRequestIsDroppedWithALogLine) {
    // No RenderSystem exists in this test, so nothing can take up the request.
    auto* shot = camera()->addComponent<screenshots_>();
    frames(1);
    log::Capture logs;
    shot->TakeHiResShot();
    frames(2);
    EXPECT_FALSE(shot->takeHiResShot);
    // Two frames have run, so exactly one warning shows that the request is not tried again.
    EXPECT_EQ(logs.count(log::Level::Warning), 1);
    // The folder may not have been made at all, and pngs() would throw then, so its existence is
    // tested first.
    EXPECT_FALSE(fs::exists(home / "stuntline") && !pngs().empty());
}
