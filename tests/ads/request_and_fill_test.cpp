/*
 * Checks the parts the advert networks are built on without running a network: the request
 * builder, the fill chance and the random generator that decides it. The generator is handed to
 * decide() by the caller, so a test can tell whether a decision used up a draw.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/config.hpp"
#include "engine/ads/random.hpp"
#include "engine/core/log.hpp"

using namespace eng::ads;

namespace {

TEST(AdRequest, BuilderKeepsFlagAndExtrasInOrder) {
    const AdRequest r =
        AdRequest::Builder().tagForChildDirectedTreatment(false).addExtra("b", "1").addExtra("a", "2").addExtra("b", "3").build();
    EXPECT_EQ(r.childDirectedTreatment(), false);
    // Setting "b" again replaces its value but keeps its first position, so it still stands ahead
    // of "a".
    const std::vector<std::pair<std::string, std::string>> expected{{"b", "3"}, {"a", "2"}};
    EXPECT_EQ(r.extras(), expected);
    EXPECT_EQ(r.extra("a"), "2");
    EXPECT_FALSE(r.extra("c"));
    EXPECT_FALSE(AdRequest::Builder().build().childDirectedTreatment());
}

TEST(AdRequest, EmptyExtraKeyIsRefused) {
    eng::log::Capture capture;
    const AdRequest r = AdRequest::Builder().addExtra("", "x").build();
    EXPECT_TRUE(r.extras().empty());
    EXPECT_EQ(capture.count(eng::log::Level::Warning), 1);
}

TEST(Fill, ParsesWordsAndProbabilities) {
    struct Case {
        const char* text;
        std::optional<double> probability;
    };
    // Words match in either case with blanks around them ignored. A number must fill the whole
    // text and lie from 0 to 1, so "0.5x" and "nan" are both refused.
    const Case cases[] = {
        {"always", 1.0}, {" Never ", 0.0}, {"0.25", 0.25}, {"1", 1.0}, {"0", 0.0},
        {"1.5", std::nullopt}, {"-0.1", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt},
        {"0.5x", std::nullopt}, {"sometimes", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fill = Fill::parse(c.text);
        ASSERT_EQ(fill.has_value(), c.probability.has_value());
        if (fill) {
            EXPECT_DOUBLE_EQ(fill->probability(), *c.probability);
        }
    }
}

TEST(Fill, ChanceIsClampedAndOnlyInBetweenDraws) {
    EXPECT_EQ(Fill::chance(2.0), Fill::always());
    EXPECT_EQ(Fill::chance(-1.0), Fill::never());
    {
        eng::log::Capture capture;
        EXPECT_EQ(Fill::chance(std::nan("")), Fill::never());
        EXPECT_EQ(capture.count(eng::log::Level::Warning), 1);
    }
    // Both generators start from the same seed. If always() or never() took a draw, the one they
    // used would be a step ahead and the last comparison would fail.
    SplitMix64 used(5), untouched(5);
    EXPECT_TRUE(Fill::always().decide(used));
    EXPECT_FALSE(Fill::never().decide(used));
    EXPECT_EQ(used.next(), untouched.next());
}

// The published first outputs of SplitMix64 for seed 0: the same on every platform.
TEST(SplitMix64, MatchesTheReferenceSequence) {
    SplitMix64 rng(0);
    EXPECT_EQ(rng.next(), 0xe220a8397b1dcdafULL);
    EXPECT_EQ(rng.next(), 0x6e789e6aa1b965f4ULL);
    EXPECT_EQ(rng.next(), 0x06c45d188009454fULL);
    SplitMix64 unit(123);
    // The range is half open: 0.0 may come up, 1.0 may not.
    for (int i = 0; i < 1000; ++i) {
        const double u = unit.nextUnit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

}  // namespace
