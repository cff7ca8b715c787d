/*
 * Checks the rules that the two advert networks share through one AdNetworks object: a single
 * advert on screen, results delivered in due order on a common clock, and bad times refused. The
 * tests move that clock by hand with update, so each expected moment can be worked out from the
 * fill delay and show time given to makeConfig. Requests only queue results; a later update
 * delivers them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads_support.hpp"
#include "engine/core/log.hpp"

using namespace ads_test;

namespace {

const AdRequest kRequest = AdRequest::Builder().build();

TEST(AdNetworks, OneAdvertOnScreenAcrossBothNetworks) {
    // Fills take 1 second and adverts stay up for 2, on both networks.
    AdNetworks networks(makeConfig(Fill::always(), 1.0, 2.0));
    InterstitialAd ad(networks.unitNetwork(), "unit/1");
    ad.loadAd(kRequest);
    networks.placementNetwork().initialize("1");
    runFrames(networks, 60);
    ASSERT_TRUE(ad.isLoaded());
    ASSERT_TRUE(networks.placementNetwork().isReady());

    ASSERT_TRUE(networks.placementNetwork().show());
    // The placement is on screen from 1 to 3, so the interstitial is refused, and the refusal must
    // not use up its loaded advert.
    EXPECT_FALSE(ad.show());
    EXPECT_TRUE(ad.isLoaded());
    runFrames(networks, framesFor(2.0));
    ASSERT_TRUE(ad.show());
    // The interstitial went up at 3 and closes at 5. The placement's refill, counted from its own
    // close at 3, is due at 4, so it is ready here yet still blocked.
    runFrames(networks, 60);  // the placement has refilled meanwhile
    ASSERT_TRUE(networks.placementNetwork().isReady());
    EXPECT_FALSE(networks.placementNetwork().show());
    EXPECT_EQ(networks.currentlyShowing()->network, Network::Unit);
}

// One long step delivers everything that fell due inside it, in due order, across both
// networks; what a result sets off counts from when it was due and waits for the next update.
TEST(AdNetworks, LongStepFiresInDueOrder) {
    AdNetworks networks(makeConfig(Fill::always(), 1.0, 5.0));
    RewardedVideo& video = networks.unitNetwork().rewardBasedVideo();
    video.loadAd(kRequest, "unit/rv");
    networks.update(1.0);
    ASSERT_TRUE(video.isLoaded());

    // Recording starts after the video has loaded, so its loaded event is not in the expected
    // list.
    EventLog log;
    InterstitialAd ad(networks.unitNetwork(), "unit/1");
    log.watch(ad, "i:");
    log.watch(video, "v:");
    log.watch(networks.placementNetwork());
    ASSERT_TRUE(video.show());
    networks.update(3.0);
    ad.loadAd(kRequest);             // due at 4
    networks.placementNetwork().initialize("1");  // due at 4, set later
    // The clock goes from 4 to 104. Both fills take 1 second from their request at 4, so they come
    // at 5 in the order they were requested, ahead of the video shown at 1 for 5 seconds, which
    // ends at 6.
    networks.update(100.0);
    EXPECT_EQ(log.events, (Events{"v:opening", "v:started", "i:loaded", "ready:video", "v:rewarded:coins:1", "v:closed"}));
    EXPECT_DOUBLE_EQ(networks.now(), 104.0);
}

TEST(AdNetworks, RefillSetOffInsideAStepCountsFromItsCause) {
    AdNetworks networks(makeConfig(Fill::always(), 1.0, 2.0));
    PlacementNetwork& placements = networks.placementNetwork();
    placements.initialize("1");
    networks.update(1.0);
    ASSERT_TRUE(placements.show());
    networks.update(2.5);  // to 3.5: closes at 3, so the refill is due at 4, not one delay after 1
    EXPECT_FALSE(placements.isReady());
    networks.update(0.25);
    EXPECT_FALSE(placements.isReady());
    // Reaches exactly 4. Steps of a quarter second add up without rounding in binary, so the
    // boundary can be tested precisely.
    networks.update(0.25);
    EXPECT_TRUE(placements.isReady());

    ASSERT_TRUE(placements.show());
    // Shown at 4, the advert closes at 6 and its refill is due at 7, long before the step ends at
    // 104, yet it is held back.
    networks.update(100.0);  // a refill set off inside a step waits for the next update
    EXPECT_FALSE(placements.isReady());
    // A step of zero length is valid and delivers what is already overdue.
    networks.update(0.0);
    EXPECT_TRUE(placements.isReady());
}

TEST(AdNetworks, BadFrameTimesAreRefused) {
    AdNetworks networks(makeConfig(Fill::always(), 1.0));
    InterstitialAd ad(networks.unitNetwork(), "unit/1");
    ad.loadAd(kRequest);
    eng::log::Capture capture;
    // Each refused step must warn once, leave the clock at 0 and keep the pending load alive,
    // which the 60 good frames then complete.
    for (double dt : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) networks.update(dt);
    EXPECT_EQ(capture.count(eng::log::Level::Warning), 3);
    EXPECT_DOUBLE_EQ(networks.now(), 0.0);
    EXPECT_TRUE(ad.isLoading());
    runFrames(networks, 60);
    EXPECT_TRUE(ad.isLoaded());
}

TEST(AdNetworks, UnusableTimesInTheConfigAreReplaced) {
    AdNetworksConfig config = makeConfig(Fill::always(), -3.0, std::nan(""));
    config.unitNetwork.rewardAmount = std::numeric_limits<double>::infinity();
    eng::log::Capture capture;
    AdNetworks networks(config);
    // makeConfig gives both networks the same two bad times, which makes four warnings; the
    // infinite reward amount is the fifth.
    EXPECT_EQ(capture.count(eng::log::Level::Warning), 5);
    EXPECT_EQ(networks.unitNetwork().config().fillDelaySeconds, 0.0);
    EXPECT_EQ(networks.unitNetwork().config().showSeconds, 0.0);
    EXPECT_EQ(networks.unitNetwork().config().rewardAmount, 0.0);
    EXPECT_EQ(networks.placementNetwork().config().fillDelaySeconds, 0.0);

    InterstitialAd ad(networks.unitNetwork(), "unit/1");
    ad.loadAd(kRequest);
    // Even with a delay of 0 the load is delivered by the next update and not inside loadAd; the
    // show below ends one frame later in the same way.
    networks.update(kFrame);
    ASSERT_TRUE(ad.show());
    networks.update(kFrame);
    EXPECT_FALSE(networks.currentlyShowing());
}

TEST(AdNetworks, GlobalInstanceIsReplacedByReset) {
    AdNetworks& first = AdNetworks::instance();
    EXPECT_EQ(&first, &AdNetworks::instance());

    auto ad = std::make_unique<InterstitialAd>(first.unitNetwork(), "unit/1");
    EventLog log;
    log.watch(*ad);
    ad->loadAd(kRequest);

    AdNetworks& second = AdNetworks::reset(makeConfig(Fill::always(), 0.5));
    EXPECT_EQ(&second, &AdNetworks::instance());
    EXPECT_EQ(second.unitNetwork().config().fillDelaySeconds, 0.5);
    // Two seconds of frames on the new instance must not deliver the load that was requested from
    // the replaced one.
    runFrames(second, 120);
    EXPECT_TRUE(log.events.empty());
    EXPECT_FALSE(ad->isLoaded());
    // The advert goes first, then a default instance is put back so that this test's configuration
    // does not reach later tests.
    ad.reset();
    AdNetworks::reset();
}

}  // namespace
