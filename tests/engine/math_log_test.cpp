// Maths helpers and the log.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

using namespace eng;

// Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4, while 2.5001 is no tie and gives
// 3. The -0.4 case passes whether the result is 0 or -0, because the two compare equal.
TEST(Math, RoundHalfToEven) {
    struct Case { double in; double out; };
    const Case cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2},
                          {2.4999, 2}, {2.5001, 3}, {-0.4, 0}, {7, 7}};
    for (auto& c : cases) EXPECT_EQ(roundHalfEven(c.in), c.out) << c.in;
    // Values beyond int saturate at its maximum and NaN becomes 0; a plain cast of either would be
    // undefined behaviour.
    EXPECT_EQ(roundToInt(1e20), 2147483647);
    EXPECT_EQ(roundToInt(std::nan("")), 0);
}

TEST(Math, EulerAnglesRoundTripAndReportZeroTo360) {
    struct Case { Vec3 in; Vec3 out; };
    // Pitch stays well inside 90 degrees either way: past that, another triple describes the same
    // rotation and a comparison per component would fail.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{10, 20, 30}, {10, 20, 30}}, {{0, -90, 0}, {0, 270, 0}},
        {{-30, 0, 0}, {330, 0, 0}},   {{0, 0, -45}, {0, 0, 315}},   {{0, 370, 0}, {0, 10, 0}},
        {{45, 135, 270}, {45, 135, 270}},
    };
    for (auto& c : cases) {
        Vec3 e = Quat::euler(c.in).eulerAngles();
        EXPECT_NEAR(e.x, c.out.x, 1e-2f) << toString(c.in);
        EXPECT_NEAR(e.y, c.out.y, 1e-2f) << toString(c.in);
        EXPECT_NEAR(e.z, c.out.z, 1e-2f) << toString(c.in);
    }
    // Yaw turns forward to the right; pitch down is positive x.
    Vec3 f = Quat::euler(0, 90, 0) * Vec3::forward();
    EXPECT_NEAR(f.x, 1, 1e-5f);
    Vec3 d = Quat::euler(90, 0, 0) * Vec3::forward();
    EXPECT_NEAR(d.y, -1, 1e-5f);
}

TEST(Math, LookRotationSlerpAndAngleAxis) {
    Quat q = Quat::lookRotation({1, 0, 1});
    Vec3 f = q * Vec3::forward();
    // The direction {1, 0, 1} has length sqrt(2), so it need not be normalised; the resulting
    // forward has x = 1 / sqrt(2).
    EXPECT_NEAR(f.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR((q * Vec3::up()).y, 1, 1e-5f);
    Quat straightUp = Quat::lookRotation({0, 1, 0});  // degenerate up: still a valid rotation
    EXPECT_NEAR((straightUp * Vec3::forward()).y, 1, 1e-5f);
    Quat a = Quat::identity(), b = Quat::angleAxis(90, Vec3::up());
    EXPECT_NEAR(angleBetween(a, slerp(a, b, 0.5f)), 45, 1e-3f);
    // Without the clamp, t = 2 would carry on to 180 degrees.
    EXPECT_NEAR(angleBetween(a, slerp(a, b, 2.0f)), 90, 1e-3f);  // t is clamped
    EXPECT_NEAR(angleBetween(b, Quat::euler(0, 90, 0)), 0, 1e-2f);
    EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-3f);
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    EXPECT_EQ(formatFloat(2.0f), "2");
}

TEST(Log, CaptureSeesLevelsAndText) {
    // Must exist before the first message. It still records the info and warning lines although
    // stderr is limited to errors, hence three entries.
    log::Capture cap;
    log::setStderrLevel(log::Level::Error);
    log::info("loaded ", 3, " scenes");
    log::warn("slow");
    log::error("bad file");
    // The level is shared by the whole process, so it is put back for later tests.
    log::setStderrLevel(log::Level::Info);
    EXPECT_TRUE(cap.contains("loaded 3 scenes"));
    EXPECT_EQ(cap.count(log::Level::Warning), 1);
    EXPECT_EQ(cap.count(log::Level::Error), 1);
    ASSERT_EQ(cap.entries().size(), 3u);
}

TEST(Log, FileReceivesEveryLine) {
    std::string path = ::testing::TempDir() + "/stuntline-log-test/log.txt";
    // A file left by an earlier run could otherwise satisfy the search below.
    std::remove(path.c_str());
    ASSERT_TRUE(log::openFile(path));
    log::info("to the file");
    log::openFile("");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[256] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    EXPECT_NE(std::string(buf, n).find("[info] to the file"), std::string::npos);
}
