/*
 * Runs interstitials and the rewarded video through loading, showing and closing, one frame at a
 * time, and compares the events their listeners hear. A load is answered from a later frame
 * update, never inside loadAd(), while the events of opening, clicking and closing early arrive
 * within the call that causes them. show() needs a loaded advert and a free screen. Handles and
 * networks can go away in either order, so several tests drop one of them midway and go on using
 * the other.
 */
#include <gtest/gtest.h>

#include "ads_support.hpp"
#include "engine/core/log.hpp"

using namespace ads_test;

namespace {

const AdRequest kRequest = AdRequest::Builder().tagForChildDirectedTreatment(false).addExtra("k", "v").build();

class UnitNetworkTest : public ::testing::Test {
protected:
    // Replaces the whole set of networks. Handles made earlier then belong to networks that no
    // longer exist, which one test below does on purpose.
    void make(AdNetworksConfig config) { networks = std::make_unique<AdNetworks>(std::move(config)); }
    UnitNetwork& unit() { return networks->unitNetwork(); }
    RewardedVideo& video() { return unit().rewardBasedVideo(); }
    void frames(int n) { runFrames(*networks, n); }
    // A loaded interstitial (or rewarded video) with its events recorded from here on.
    std::unique_ptr<InterstitialAd> loadedInterstitial(const std::string& id = "unit/1") {
        auto ad = std::make_unique<InterstitialAd>(unit(), id);
        ad->loadAd(kRequest);
        // These frames pass for every advert of the networks, so one that is already on screen
        // would run on while this load waits.
        frames(framesFor(unit().config().fillDelaySeconds));
        EXPECT_TRUE(ad->isLoaded());
        return ad;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // and its later checks fail too.
    void loadVideo(const std::string& id = "unit/rv") {
        video().loadAd(kRequest, id);
        frames(framesFor(unit().config().fillDelaySeconds));
        ASSERT_TRUE(video().isLoaded());
    }

    std::unique_ptr<AdNetworks> networks;
    EventLog log;
};

TEST_F(UnitNetworkTest, LoadAnswersOnTheFrameThatReachesTheFillDelay) {
    struct Case {
        bool rewarded;
        Fill fill;
        double delay;
        const char* event;
    };
    const Case cases[] = {
        {false, Fill::always(), 1.0, "loaded"},
        {false, Fill::never(), 0.5, "failed:No fill"},
        {true, Fill::always(), 2.25, "loaded"},
        {true, Fill::never(), 1.0, "failed:No fill"},
        {false, Fill::always(), 0.0, "loaded"},  // never inside loadAd: on the next frame
        {true, Fill::chance(1.0), 0.1, "loaded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rewarded=" << c.rewarded << " delay=" << c.delay << " " << c.event);
        make(makeConfig(c.fill, c.delay));
        // Each row gets its own log, as events left over from the row before would break the exact
        // comparisons.
        EventLog events;
        std::unique_ptr<InterstitialAd> ad;
        if (c.rewarded) {
            events.watch(video());
            video().loadAd(kRequest, "unit/rv");
        } else {
            ad = std::make_unique<InterstitialAd>(unit(), "unit/1");
            events.watch(*ad);
            ad->loadAd(kRequest);
        }
        auto loaded = [&] { return c.rewarded ? video().isLoaded() : ad->isLoaded(); };
        auto loading = [&] { return c.rewarded ? video().isLoading() : ad->isLoading(); };

        // One frame short of the delay the load must still be pending with nothing reported. The
        // next frame has to bring the single answer.
        frames(framesFor(c.delay) - 1);
        EXPECT_TRUE(events.events.empty());
        EXPECT_TRUE(loading());
        frames(1);
        EXPECT_EQ(events.events, Events{c.event});
        EXPECT_EQ(loaded(), std::string(c.event) == "loaded");
        EXPECT_FALSE(loading());
        // A load is answered once: a failed one is not retried by itself and a filled one does not
        // report again.
        frames(120);
        EXPECT_EQ(events.events.size(), 1u);
    }
}

TEST_F(UnitNetworkTest, RepeatedLoadsDoNotStartASecondLoad) {
    make(makeConfig());
    InterstitialAd ad(unit(), "unit/1");
    log.watch(ad);
    ad.loadAd(kRequest);
    frames(30);
    ad.loadAd(kRequest);  // still loading: the pending load keeps its time
    // 30 and 30 frames make up the delay counted from the first call. Had the second call started
    // the time afresh, "loaded" would be missing here.
    frames(30);
    EXPECT_EQ(log.events, Events{"loaded"});
    ad.loadAd(kRequest);  // loaded: stays loaded, nothing new
    frames(120);
    EXPECT_EQ(log.events, Events{"loaded"});
    EXPECT_TRUE(ad.isLoaded());
    // Three calls to loadAd() leave one entry, since calls that are ignored are not recorded.
    EXPECT_EQ(unit().loads().size(), 1u);
}

TEST_F(UnitNetworkTest, RewardedLoadForAnotherUnitReplacesTheLoadedVideo) {
    make(makeConfig());
    loadVideo("unit/a");
    // Asking again for the unit that is loaded keeps the video. Asking for another unit gives it
    // up at once, before the new load has an answer.
    video().loadAd(kRequest, "unit/a");
    EXPECT_TRUE(video().isLoaded());
    video().loadAd(kRequest, "unit/b");
    EXPECT_FALSE(video().isLoaded());
    EXPECT_TRUE(video().isLoading());
    frames(60);
    EXPECT_TRUE(video().isLoaded());
    EXPECT_EQ(video().adUnitId(), "unit/b");
    // Only the loads that really started count, so the repeated call for "unit/a" is not among
    // them.
    ASSERT_EQ(unit().loads().size(), 2u);
    EXPECT_EQ(unit().loads().back().adUnitId, "unit/b");
    EXPECT_EQ(unit().loads().back().kind, AdKind::RewardedVideo);
}

TEST_F(UnitNetworkTest, LoadsKeepTheRequestAndAnEmptyUnitIdFails) {
    make(makeConfig());
    InterstitialAd ad(unit(), "");
    log.watch(ad);
    ad.loadAd(AdRequest::Builder().tagForChildDirectedTreatment(true).addExtra("a", "1").addExtra("b", "2").build());
    frames(60);
    // A bad id is reported through the failure event like a missing fill, and the load is recorded
    // all the same.
    EXPECT_EQ(log.events, Events{"failed:Invalid ad unit id"});
    ASSERT_EQ(unit().loads().size(), 1u);
    // This refers into the load history, which drops its oldest entries, so take care not to add
    // loads while it is in use.
    const AdRequest& r = unit().loads().front().request;
    EXPECT_EQ(r.childDirectedTreatment(), true);
    EXPECT_EQ(r.extra("b"), "2");
}

TEST_F(UnitNetworkTest, LoadHistoryKeepsOnlyTheLatestLoads) {
    // With no fill and no delay each load fails on the next frame, which leaves the video free to
    // start the following one.
    make(makeConfig(Fill::never(), 0.0));
    // Five loads more than the history holds push out numbers 0 to 4, so "unit/5" becomes the
    // oldest entry.
    for (size_t i = 0; i < UnitNetwork::kLoadHistory + 5; ++i) {
        video().loadAd(kRequest, "unit/" + std::to_string(i));
        frames(1);
    }
    ASSERT_EQ(unit().loads().size(), UnitNetwork::kLoadHistory);
    EXPECT_EQ(unit().loads().front().adUnitId, "unit/5");
    EXPECT_EQ(unit().loads().back().adUnitId, "unit/" + std::to_string(UnitNetwork::kLoadHistory + 4));
}

TEST_F(UnitNetworkTest, ShowingWhatIsNotLoadedDoesNothing) {
    make(makeConfig());
    InterstitialAd ad(unit(), "unit/1");
    log.watch(ad);
    log.watch(video());
    // Refused twice over: first when nothing was ever loaded, then below while the loads are still
    // pending. Neither refusal may send an event.
    EXPECT_FALSE(ad.show());
    EXPECT_FALSE(video().show());
    ad.loadAd(kRequest);
    video().loadAd(kRequest, "unit/rv");
    frames(30);
    EXPECT_FALSE(ad.show());  // still loading
    EXPECT_FALSE(video().show());
    EXPECT_FALSE(networks->currentlyShowing());
    EXPECT_TRUE(log.events.empty());
}

TEST_F(UnitNetworkTest, InterstitialOpensAtOnceAndClosesAfterShowSeconds) {
    make(makeConfig(Fill::always(), 1.0, 5.0));
    auto ad = loadedInterstitial("unit/i");
    log.watch(*ad);
    ASSERT_TRUE(ad->show());
    EXPECT_EQ(log.events, Events{"opening"});
    EXPECT_FALSE(ad->isLoaded());  // used up

    auto shown = networks->currentlyShowing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->network, Network::Unit);
    EXPECT_EQ(shown->kind, AdKind::Interstitial);
    EXPECT_EQ(shown->id, "unit/i");
    EXPECT_DOUBLE_EQ(shown->seconds, 5.0);
    EXPECT_NEAR(shown->secondsLeft, 5.0, 1e-9);

    frames(framesFor(5.0) - 1);
    ASSERT_TRUE(networks->currentlyShowing());
    // One frame before the end exactly one frame of time is left. The tolerance covers rounding
    // from adding up several hundred frame times.
    EXPECT_NEAR(networks->currentlyShowing()->secondsLeft, kFrame, 1e-6);
    EXPECT_EQ(log.events, Events{"opening"});
    frames(1);
    EXPECT_EQ(log.events, (Events{"opening", "closed"}));
    EXPECT_FALSE(networks->currentlyShowing());
    // Closing does not make the advert available again, so a second show needs a new load.
    EXPECT_FALSE(ad->show());

    ad->loadAd(kRequest);  // a closed interstitial can be loaded again
    frames(60);
    EXPECT_TRUE(ad->isLoaded());
}

TEST_F(UnitNetworkTest, RewardedVideoPaysBeforeItCloses) {
    auto config = makeConfig(Fill::always(), 1.0, 3.0);
    // A type and a fractional amount of the test's own show that the configured reward reaches the
    // listener unrounded.
    config.unitNetwork.rewardType = "gems";
    config.unitNetwork.rewardAmount = 2.5;
    make(config);
    loadVideo();
    log.watch(video());
    ASSERT_TRUE(video().show());
    EXPECT_EQ(log.events, (Events{"opening", "started"}));
    EXPECT_FALSE(video().isLoaded());
    EXPECT_EQ(networks->currentlyShowing()->kind, AdKind::RewardedVideo);
    frames(framesFor(3.0) - 1);
    EXPECT_EQ(log.events.size(), 2u);
    frames(1);
    // The reward comes ahead of the close, so a listener that reacts to the close can rely on the
    // reward being there.
    EXPECT_EQ(log.events, (Events{"opening", "started", "rewarded:gems:2.5", "closed"}));
}

TEST_F(UnitNetworkTest, ClosedEarlyClosesAtOnceWithoutReward) {
    make(makeConfig());
    // With nothing on screen there is nothing to close, and the call says so by returning false.
    EXPECT_FALSE(networks->closeShown());
    loadVideo();
    log.watch(video());
    ASSERT_TRUE(video().show());
    frames(60);
    EXPECT_TRUE(networks->closeShown());
    EXPECT_EQ(log.events, (Events{"opening", "started", "closed"}));
    EXPECT_FALSE(networks->currentlyShowing());
    // Long after the early close neither a late reward nor a second "closed" may turn up.
    frames(600);
    EXPECT_EQ(log.events.size(), 3u);
    EXPECT_FALSE(networks->closeShown());
}

TEST_F(UnitNetworkTest, NoSecondShowWhileAnAdIsOnScreen) {
    make(makeConfig(Fill::always(), 1.0, 2.0));
    auto first = loadedInterstitial("unit/1");
    auto second = loadedInterstitial("unit/2");
    loadVideo();
    // Only the second interstitial is watched. The prefix marks its events, and the first one's
    // opening and closing stay out of the log.
    log.watch(*second, "2:");
    ASSERT_TRUE(first->show());
    EXPECT_FALSE(second->show());
    EXPECT_FALSE(video().show());
    // A refused show does not use up the advert, so it can still be shown once the screen is free.
    EXPECT_TRUE(second->isLoaded());
    EXPECT_TRUE(video().isLoaded());
    EXPECT_EQ(networks->currentlyShowing()->id, "unit/1");
    // Runs the first advert to its end, which frees the screen for the second.
    frames(framesFor(2.0));
    EXPECT_TRUE(second->show());
    EXPECT_EQ(log.events, Events{"2:opening"});
}

TEST_F(UnitNetworkTest, ClickingTheAdReportsLeavingAndKeepsItUp) {
    make(makeConfig());
    EXPECT_FALSE(networks->clickShown());
    auto ad = loadedInterstitial();
    log.watch(*ad);
    ASSERT_TRUE(ad->show());
    // A click only reports that the player left. It neither closes the advert nor ends its time.
    EXPECT_TRUE(networks->clickShown());
    EXPECT_EQ(log.events, (Events{"opening", "left"}));
    EXPECT_TRUE(networks->currentlyShowing());
}

// The handle goes away while its load is pending; none of its listeners may hear of it.
TEST_F(UnitNetworkTest, AGoneHandleGetsNoEvents) {
    enum class Gone { Destroyed, Deleted, NetworkDeleted };
    for (Gone gone : {Gone::Destroyed, Gone::Deleted, Gone::NetworkDeleted}) {
        SCOPED_TRACE(static_cast<int>(gone));
        make(makeConfig());
        EventLog events;
        auto ad = std::make_unique<InterstitialAd>(unit(), "unit/1");
        events.watch(*ad);
        ad->loadAd(kRequest);
        frames(30);
        switch (gone) {
            case Gone::Destroyed: ad->destroy(); break;
            // This leaves the pointer empty, so the checks on a dead handle further down run for
            // the other two cases only.
            case Gone::Deleted: ad.reset(); break;
            // The handle outlives the network it was made with and must notice that, since
            // loadAd() and show() are still called on it below. The frames that follow run on the
            // new networks.
            case Gone::NetworkDeleted: networks = std::make_unique<AdNetworks>(makeConfig()); break;
        }
        frames(600);
        EXPECT_TRUE(events.events.empty());
        if (ad) {
            EXPECT_FALSE(ad->isLoaded());
            EXPECT_FALSE(ad->isLoading());
            ad->loadAd(kRequest);  // on a dead handle: no effect, no crash
            EXPECT_FALSE(ad->show());
            frames(120);
            EXPECT_TRUE(events.events.empty());
            EXPECT_FALSE(ad->isLoaded());
        }
    }
}

TEST_F(UnitNetworkTest, AdDestroyedWhileOnScreenStaysUpButStaysQuiet) {
    make(makeConfig(Fill::always(), 1.0, 2.0));
    auto ad = loadedInterstitial();
    log.watch(*ad);
    ASSERT_TRUE(ad->show());
    ad.reset();  // replaced by a fresh handle while its advert is still up
    ASSERT_TRUE(networks->currentlyShowing());
    // The advert keeps its full show time without a handle, because the network runs it and not
    // the handle.
    frames(framesFor(2.0) - 1);
    EXPECT_TRUE(networks->currentlyShowing());
    frames(1);
    EXPECT_FALSE(networks->currentlyShowing());
    // The advert did close, but the handle went first, so its listener heard nothing after the
    // opening.
    EXPECT_EQ(log.events, Events{"opening"});
}

TEST_F(UnitNetworkTest, ListenersMayReloadShowAndDropHandlesFromInsideEvents) {
    make(makeConfig(Fill::never(), 0.0, 1.0));
    int failures = 0;
    // The handler starts a new load from inside the failure event. That works only if the failed
    // load is already out of the way when the event is sent, otherwise the call would be ignored
    // as a repeat.
    auto retry = video().onFailedToLoad().subscribe([&](const std::string&) {
        ++failures;
        video().loadAd(kRequest, "unit/rv");  // zero delay: answers on the next frame, not in a loop
    });
    video().loadAd(kRequest, "unit/rv");
    // Three frames give three failures, one for each reload. Answering inside loadAd() would
    // recurse without end here.
    frames(3);
    EXPECT_EQ(failures, 3);
    // Ends the retries before the networks they load from are replaced.
    retry.reset();

    make(makeConfig(Fill::always(), 1.0, 1.0));
    auto first = loadedInterstitial("unit/1");
    auto second = loadedInterstitial("unit/2");
    log.watch(*second, "2:");
    auto chain = first->onClosed().subscribe([&] {
        first.reset();  // drop the handle whose event is running
        // The show succeeds from inside the close event because the screen is already free when
        // that event is sent.
        EXPECT_TRUE(second->show());
    });
    ASSERT_TRUE(first->show());
    // The second advert opens during the last of these frames, so it is still up for the check
    // below.
    frames(framesFor(1.0));
    EXPECT_FALSE(first);
    EXPECT_EQ(log.events, Events{"2:opening"});
    EXPECT_EQ(networks->currentlyShowing()->id, "unit/2");
}

TEST_F(UnitNetworkTest, UnsubscribedListenerHearsNothing) {
    make(makeConfig());
    InterstitialAd ad(unit(), "unit/1");
    int heard = 0;
    // The subscription lasts as long as the returned object. The dropped listener would add 100,
    // so a wrong call could not be mistaken for the one expected.
    auto kept = ad.onLoaded().subscribe([&] { ++heard; });
    { auto dropped = ad.onLoaded().subscribe([&] { heard += 100; }); }
    EXPECT_EQ(ad.onLoaded().listenerCount(), 1u);
    ad.loadAd(kRequest);
    frames(60);
    EXPECT_EQ(heard, 1);
}

// The outcome sequence of a probability fill for a seed, reloading after each answer.
std::vector<bool> fillSequence(std::uint64_t seed, double probability, int loads) {
    // Without a delay a single update answers each load, so every pass of the loop yields one
    // outcome.
    AdNetworksConfig config = makeConfig(Fill::chance(probability), 0.0);
    config.unitNetwork.seed = seed;
    AdNetworks networks(config);
    RewardedVideo& video = networks.unitNetwork().rewardBasedVideo();
    std::vector<bool> outcomes;
    for (int i = 0; i < loads; ++i) {
        video.loadAd(kRequest, "unit/" + std::to_string(i));  // another unit each time, so a fill reloads
        networks.update(kFrame);
        outcomes.push_back(video.isLoaded());
    }
    return outcomes;
}

TEST(UnitNetworkFill, ProbabilityFillRepeatsForASeed) {
    const auto a = fillSequence(42, 0.5, 64);
    EXPECT_EQ(a, fillSequence(42, 0.5, 64));
    // Two seeds could agree by chance, but over 64 even draws that is practically impossible, and
    // fixed seeds give the same result on every run.
    EXPECT_NE(a, fillSequence(43, 0.5, 64));

    // 2000 loads at 0.3 should fill about 600 times with a spread of about 20, so the limits lie
    // nearly five spreads away on either side.
    const auto many = fillSequence(7, 0.3, 2000);
    const auto filled = std::count(many.begin(), many.end(), true);
    EXPECT_GT(filled, 500);
    EXPECT_LT(filled, 700);
}

}  // namespace
