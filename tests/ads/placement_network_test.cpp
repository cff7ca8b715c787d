/*
 * Steps a simulated advert network frame by frame and checks when its named placements become
 * ready, show, close and fill again. A test calls make() to build the networks with a log
 * attached, then initialises the placement network, since nothing fills before that, and moves
 * time on with frames(). The checks compare polled state with recorded events, so an event that
 * comes early, late or twice fails a test even when the final state is right.
 */
#include <gtest/gtest.h>

#include "ads_support.hpp"
#include "engine/core/log.hpp"

using namespace ads_test;

namespace {

class PlacementNetworkTest : public ::testing::Test {
protected:
    // Builds fresh, uninitialised networks each time it is called, which lets one test go through
    // several cases or seeds. The log is attached before initialize() can run, so no early event
    // is missed.
    void make(Fill fill = Fill::always(), double delay = 1.0, double show = 4.0, std::uint64_t seed = 1) {
        auto config = makeConfig(fill, delay, show);
        config.placementNetwork.defaultPlacement = "video";
        config.placementNetwork.placements = {"bonus", "video", ""};  // duplicates and blanks drop out
        config.placementNetwork.seed = seed;
        networks = std::make_unique<AdNetworks>(config);
        log.watch(placements());
    }
    PlacementNetwork& placements() { return networks->placementNetwork(); }
    void frames(int n) { runFrames(*networks, n); }

    std::unique_ptr<AdNetworks> networks;
    EventLog log;
};

TEST_F(PlacementNetworkTest, NothingIsReadyBeforeInitialise) {
    make();
    // Far more frames than the fill delay of 1.0 needs, so only the missing initialize() can be
    // what keeps the placements empty.
    frames(600);
    EXPECT_FALSE(placements().isInitialized());
    EXPECT_FALSE(placements().isReady());
    EXPECT_FALSE(placements().isReady("bonus"));
    EXPECT_FALSE(placements().show());
    EXPECT_FALSE(placements().show("bonus"));
    EXPECT_TRUE(log.events.empty());
}

TEST_F(PlacementNetworkTest, ConfiguredPlacementsFillAfterTheDelayOnceInitialised) {
    make(Fill::always(), 1.5);
    ASSERT_TRUE(placements().initialize("1234567"));
    EXPECT_EQ(placements().gameId(), "1234567");
    // Stops one frame short of the delay. The single frame after it must fill both placements,
    // which pins the fill to an exact frame.
    frames(framesFor(1.5) - 1);
    EXPECT_FALSE(placements().isReady());
    EXPECT_FALSE(placements().isReady("bonus"));
    frames(1);
    struct Case {
        const char* placement;
        bool ready;
    };
    // An empty name does not stand for the default placement: isReady("") is false while isReady()
    // without a name is true.
    for (const Case& c : {Case{"video", true}, Case{"bonus", true}, Case{"unknown", false}, Case{"", false}}) {
        SCOPED_TRACE(c.placement);
        EXPECT_EQ(placements().isReady(c.placement), c.ready);
    }
    EXPECT_TRUE(placements().isReady());
    // The default placement reports first although the config lists "bonus" ahead of it.
    EXPECT_EQ(log.events, (Events{"ready:video", "ready:bonus"}));
    EXPECT_FALSE(placements().show("unknown"));
}

TEST_F(PlacementNetworkTest, ShownPlacementRefillsAfterItCloses) {
    make(Fill::always(), 1.0, 4.0);
    placements().initialize("42");
    frames(60);
    // Drops the ready events, so the comparisons below hold just what the show causes.
    log.events.clear();

    ASSERT_TRUE(placements().show());
    EXPECT_EQ(log.events, Events{"started:video"});
    EXPECT_FALSE(placements().isReady());
    EXPECT_TRUE(placements().isReady("bonus"));  // a named placement is not the default one
    auto shown = networks->currentlyShowing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->network, Network::Placement);
    EXPECT_EQ(shown->kind, AdKind::PlacementVideo);
    EXPECT_EQ(shown->id, "video");

    frames(framesFor(4.0) - 1);
    EXPECT_EQ(log.events.size(), 1u);
    frames(1);
    EXPECT_EQ(log.events, (Events{"started:video", "finished:video:completed"}));
    // The refill waits a whole fill delay counted from the close, not from the moment the
    // placement was shown.
    frames(framesFor(1.0) - 1);
    EXPECT_FALSE(placements().isReady());
    frames(1);
    EXPECT_TRUE(placements().isReady());
}

TEST_F(PlacementNetworkTest, NamedPlacementShowsOnItsOwnAndSkipsWhenClosedEarly) {
    make();
    placements().initialize("42");
    frames(60);
    log.events.clear();
    ASSERT_TRUE(placements().show("bonus"));
    // The default placement is filled, so the refusal on the next line can only come from the
    // advert already on screen.
    EXPECT_TRUE(placements().isReady());
    EXPECT_FALSE(placements().show());  // one advert on screen at a time
    EXPECT_EQ(networks->currentlyShowing()->id, "bonus");
    frames(30);
    EXPECT_TRUE(networks->closeShown());
    EXPECT_EQ(log.events, (Events{"started:bonus", "finished:bonus:skipped"}));
    // A skipped placement fills again after the same delay as a completed one.
    frames(60);
    EXPECT_TRUE(placements().isReady("bonus"));
}

TEST_F(PlacementNetworkTest, WithoutFillNothingGetsReadyAndTheLogStaysQuiet) {
    eng::log::Capture capture;
    make(Fill::never(), 0.5);
    placements().initialize("42");
    // Twenty seconds hold about 40 delays of 0.5 s for each of the two placements, so a line per
    // retry would log about 80 times instead of twice.
    frames(60 * 20);
    EXPECT_FALSE(placements().isReady());
    EXPECT_FALSE(placements().isReady("bonus"));
    int noFill = 0;
    for (const auto& e : capture.entries())
        if (e.text.find("no fill") != std::string::npos) ++noFill;
    EXPECT_EQ(noFill, 2);  // once per placement, not once per retry
}

TEST_F(PlacementNetworkTest, ProbabilityFillRepeatsForASeed) {
    // Gives the frame at which the default placement is first ready, then the one for "bonus". The
    // second is noted only once the first is there, so if "bonus" fills earlier both entries hold
    // the same frame.
    auto readyFrames = [&](std::uint64_t seed) {
        make(Fill::chance(0.3), 0.25, 4.0, seed);
        placements().initialize("42");
        std::vector<int> when;
        // 1200 frames leave room for about 80 tries of 0.25 s. At a chance of 0.3 a placement that
        // stays empty throughout is practically ruled out.
        for (int f = 1; f <= 60 * 20; ++f) {
            frames(1);
            if (placements().isReady() && when.empty()) when.push_back(f);
            if (placements().isReady("bonus") && when.size() == 1) when.push_back(f);
        }
        return when;
    };
    const auto first = readyFrames(9);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, readyFrames(9));
    EXPECT_EQ(first[0] % framesFor(0.25), 0);  // only ever after whole fill delays
}

TEST_F(PlacementNetworkTest, GameIdMustBeDigits) {
    struct Case {
        const char* id;
        bool ok;
    };
    // The id is judged as text: a blank or a sign refuses it, a leading zero does not.
    const Case cases[] = {{"", false}, {"abc", false}, {"12a4", false}, {" 123", false}, {"-1", false}, {"0123", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new capture for each case keeps the warning count from adding up over the loop.
        eng::log::Capture capture;
        make();
        EXPECT_EQ(placements().initialize(c.id), c.ok);
        EXPECT_EQ(placements().isInitialized(), c.ok);
        EXPECT_EQ(capture.count(eng::log::Level::Warning), c.ok ? 0 : 1);
        frames(120);
        EXPECT_EQ(placements().isReady(), c.ok);
    }
    make();
    ASSERT_TRUE(placements().initialize("77"));
    // Repeating the same id succeeds, while a different one is refused and leaves the first in
    // force.
    EXPECT_TRUE(placements().initialize("77"));
    EXPECT_FALSE(placements().initialize("78"));
    EXPECT_EQ(placements().gameId(), "77");
}

}  // namespace
