// A drift as the player drives it in the drift scene: the real car, tyres and physics on the
// throttle, handbrake and steering keys, scored by the car's detector and shown on the HUD.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/text.hpp"
#include "level_support.hpp"

using namespace eng;
using namespace gametest;

TEST(DriftPlay, AHandbrakeSlideScoresItsBandAndTheHudShowsTheDrift) {
    LevelPlay play;
    ASSERT_TRUE(play.open("Level 21", 0, 0));
    play.frames(2);
    ASSERT_NE(play.car(), nullptr);
    game::StuntDetect* detector = play.stunter();
    ASSERT_NE(detector, nullptr);
    play.seconds(1);
    EXPECT_EQ(detector->score, 0.0f);

    LevelPlay::key("w", true);
    play.seconds(6);
    EXPECT_GT(play.car()->speed(), 28.0f);
    EXPECT_FALSE(detector->drifting);  // a straight run is no drift
    LevelPlay::key("space", true);
    LevelPlay::key("d", true);
    play.seconds(1);
    LevelPlay::key("space", false);
    float longest = 0;
    int shownMetres = -1;
    for (int i = 0; i < 60 * 5; ++i) {
        play.frames(1);
        longest = std::max(longest, detector->driftDist);
        const std::string& t = play.menu()->scoreText->text();
        if (t.rfind("DRIFT + ", 0) == 0) shownMetres = std::max(shownMetres, std::stoi(t.substr(8)));
    }
    LevelPlay::key("d", false);
    LevelPlay::key("w", false);
    // In drift trim the assist carries the slide on for a moment after the keys let go.
    for (int i = 0; i < 60 * 5 / 2; ++i) {
        play.frames(1);
        longest = std::max(longest, detector->driftDist);
    }

    // One drift of 50 to 200 m: its distance, once.
    EXPECT_GE(longest, 50.0f);
    EXPECT_LE(longest, 200.0f);
    EXPECT_NEAR(detector->score, longest, 1.0f);
    EXPECT_EQ(detector->driftDist, 0.0f);
    // The HUD counted along in yellow and let go of the text once the drift was scored.
    EXPECT_GE(shownMetres, 40);
    EXPECT_LE(shownMetres, static_cast<int>(longest) + 1);
    EXPECT_EQ(play.menu()->scoreText->text(), "");
    EXPECT_GT(play.car()->transform().up().y, 0.95f);
}
