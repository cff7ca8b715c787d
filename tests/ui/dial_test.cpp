// The dial meter: how far its arc fills and where its needle points.
#include <gtest/gtest.h>

#include <cmath>

#include "ui_support.hpp"

using namespace eng;
using namespace eng::ui;
using namespace uitest;

namespace {

// The dial is 200 units across, so its outer radius is 100, and its range starts at 1000 to show
// that the minimum is taken off before dividing.
struct DialMeter : ::testing::Test, UiFixture {
    Dial* dial = nullptr;
    DialMeter() {
        GameObject* o = element(canvas(), "Rev Counter", {0, 0}, {200, 200});
        dial = o->addComponent<Dial>();
        dial->minValue = 1000;
        dial->maxValue = 7000;
        dial->color = {1, 0.5f, 0, 1};
    }
    // The needle's tip: the vertex of the last triangle farthest from the centre.
    Vec2 tip() {
        const auto& v = dial->mesh();
        Vec2 best{0, 0};
        // The needle is the last triangle of the mesh, so this works only while the needle is
        // switched on.
        for (std::size_t i = v.size() - 3; i < v.size(); ++i)
            if (std::hypot(v[i].position.x, v[i].position.y) > std::hypot(best.x, best.y)) best = {v[i].position.x, v[i].position.y};
        return best;
    }
};

}  // namespace

TEST_F(DialMeter, FillsAlongItsArcAndPointsAtTheValue) {
    struct Case {
        float value, fraction, angle;  // angle of the needle, degrees
    } cases[] = {{1000, 0, 225}, {4000, 0.5f, 90}, {7000, 1, -45}, {9000, 1, -45}, {-50, 0, 225}};
    for (const Case& c : cases) {
        dial->setValue(c.value);
        EXPECT_FLOAT_EQ(dial->fraction(), c.fraction) << c.value;
        Vec2 p = tip();
        float angle = std::atan2(p.y, p.x) * kRad2Deg;
        // atan2 gives -180..180, so 225 comes back as -135. The remainder turns that difference of
        // -360 into 0.
        float diff = std::remainder(angle - c.angle, 360.0f);
        EXPECT_NEAR(diff, 0, 0.5f) << "value " << c.value;
        EXPECT_LT(std::hypot(p.x, p.y), 100.0f) << "the needle stays inside the ring";
    }
}

TEST_F(DialMeter, FilledPartGrowsWithTheValueAndABadValueOrRangeIsSafe) {
    auto filled = [&] {
        int n = 0;
        for (const auto& v : dial->mesh()) n += v.color == dial->color;
        return n;
    };
    // Without the needle, only the arc can add to the count of vertices in the fill colour.
    dial->needle = false;
    dial->setValue(1000);
    EXPECT_EQ(filled(), 0);
    // (2500 - 1000) / 6000 is a quarter of the range.
    dial->setValue(2500);
    int quarter = filled();
    dial->setValue(7000);
    EXPECT_GT(filled(), quarter * 3) << "a full dial fills about four times a quarter";
    dial->setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(dial->value(), 1000) << "not a number reads as the minimum";
    dial->maxValue = dial->minValue;
    EXPECT_FLOAT_EQ(dial->fraction(), 0) << "an empty range does not divide by zero";
}
