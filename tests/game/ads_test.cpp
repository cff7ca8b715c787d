// The ad object's messages: each chain with each network ready or not, the missing second
// wrapper, the delayed chains, the cache step and the video button.
#include <gtest/gtest.h>

#include "engine/ads/placement_network.hpp"
#include "engine/ads/unit_network.hpp"
#include "game/ads/adshandler.hpp"
#include "game/ads/video_ads_button.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game_fixture.hpp"

using namespace eng;
using namespace game;
using namespace gametest;

namespace {

// A test that wants its own fill sets it with config, then calls resetAds, then makeAdObject, so
// the settings stand before the object's first frame sends a request.
struct AdObject : ::testing::Test, GameFixture {
    adshandler* handler = nullptr;
    GameObject* adObject = nullptr;

    // The ad object as the splash scene holds it: dispatcher, both wrappers, tag "admob".
    void makeAdObject(bool withSecondWrapper) {
        adObject = engine.createObject("AdObject");
        adObject->setTag("admob");
        auto* primary = adObject->addComponent<PrimaryAds>();
        UAds* second = withSecondWrapper ? adObject->addComponent<UAds>() : nullptr;
        handler = adObject->addComponent<adshandler>();
        handler->admobscript = primary;
        // Stays null without the second wrapper, the state that the rows and queries about a
        // missing wrapper test.
        handler->UAds_ = second;
        frames(1);  // first starts: interstitial requested, second network initialised
    }
    // Turns the ad on screen into one comparable string. Placement ads carry their id, which tells
    // the default "placement:video" from "placement:rewardedVideoZone"; ads of the other network
    // are told apart by kind alone, and any kind but Interstitial reads as "rewarded".
    std::string shown() const {
        auto s = ads::AdNetworks::instance().currentlyShowing();
        if (!s) return "none";
        if (s->network == ads::Network::Placement) return "placement:" + s->id;
        return s->kind == ads::AdKind::Interstitial ? "interstitial" : "rewarded";
    }
    void closeAd() { ads::AdNetworks::instance().closeShown(); }
};

// One row: what each network fills, how the object is set up, the message sent and the string
// shown() must then return.
struct ChainCase {
    const char* name;
    const char* primaryFill;
    const char* secondaryFill;
    bool cache;       // run the cache step first (requests the rewarded video)
    bool secondWrapper;
    const char* message;
    const char* expect;
};

class Chains : public AdObject, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(Chains, ShowWhatTheFallBackOrderSays) {
    const ChainCase& c = GetParam();
    config("ads.primary.fill", c.primaryFill);
    config("ads.secondary.fill", c.secondaryFill);
    resetAds();
    makeAdObject(c.secondWrapper);
    if (c.cache) adObject->sendMessage("CacheInterstitialNew");
    seconds(3);  // every load has its answer
    // Loading alone must not open an ad, or the one seen below could not be put down to the
    // message.
    ASSERT_EQ(shown(), "none");
    adObject->sendMessage(c.message);
    EXPECT_EQ(shown(), c.expect);
}

// Rows come in near pairs that differ in one input. With the primary filling, the secondary empty
// and no cache step, no rewarded video was ever requested: ShowVideoAdsAchievement falls through
// to the interstitial, while ShowVideoAdsAchievement_rewarded ends at "none". With the cache step
// both give "rewarded". A missing second wrapper stops the video-first chain at once, even with a
// rewarded video loaded, but not the rewarded chain, which asks the first network before it needs
// the wrapper.
const ChainCase kChains[] = {
    {"InterstitialFirst", "always", "always", false, true, "ShowAdsMainMenu", "interstitial"},
    {"InterstitialFallsBackToSecondNetwork", "never", "always", false, true, "ShowAdsMainMenu", "placement:video"},
    {"InterstitialNothingReady", "never", "never", false, true, "ShowAdsMainMenu", "none"},
    {"InterstitialWithoutSecondWrapper", "never", "always", false, false, "ShowAdsMainMenu", "none"},
    {"VideoFirstPrefersSecondNetwork", "always", "always", true, true, "ShowVideoAdsAchievement", "placement:video"},
    {"VideoFirstThenRewarded", "always", "never", true, true, "ShowVideoAdsAchievement", "rewarded"},
    {"VideoFirstThenInterstitial", "always", "never", false, true, "ShowVideoAdsAchievement", "interstitial"},
    {"VideoFirstWithoutSecondWrapperDoesNothing", "always", "always", true, false, "ShowVideoAdsAchievement", "none"},
    {"RewardedPrefersFirstNetwork", "always", "always", true, true, "ShowVideoAdsAchievement_rewarded", "rewarded"},
    {"RewardedFallsBackToSecondNetwork", "never", "always", true, true, "ShowVideoAdsAchievement_rewarded", "placement:video"},
    {"RewardedNeverShowsAnInterstitial", "always", "never", false, true, "ShowVideoAdsAchievement_rewarded", "none"},
    {"RewardedWithoutSecondWrapper", "always", "always", true, false, "ShowVideoAdsAchievement_rewarded", "rewarded"},
    {"SecondNetworkOnly", "always", "always", true, true, "ShowVideoUAds", "placement:video"},
    {"SecondNetworkOnlyNotReady", "always", "never", true, true, "ShowVideoUAds", "none"},
    {"SecondNetworkOnlyWithoutWrapper", "always", "always", true, false, "ShowVideoUAds", "none"},
    {"UnhandledMessagesDoNothing", "always", "always", true, true, "ShowPauseAds", "none"},
};
// GoogleTest builds the test names from this, so each row's name must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(AdObject, Chains, ::testing::ValuesIn(kChains),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdObject, RewardedFallBackUsesTheNamedPlacementWhenTheDefaultIsTaken) {
    config("ads.primary.fill", "never");
    resetAds();
    makeAdObject(true);
    seconds(3);
    auto& net = ads::AdNetworks::instance().placementNetwork();
    ASSERT_TRUE(net.show());  // someone else takes the default placement; it refills after closing
    closeAd();
    // No frame has run since the ad closed, so the default placement has had no time to refill.
    EXPECT_FALSE(net.isReady());
    // The two queries part here: the rewarded one also counts the named placement, which is still
    // full, while the plain one does not. The message below must then open that named placement.
    EXPECT_TRUE(handler->HasVideoAdsAchievement_rewarded());
    EXPECT_FALSE(handler->HasVideoAdsAchievement());
    adObject->sendMessage("ShowVideoAdsAchievement_rewarded");
    EXPECT_EQ(shown(), "placement:rewardedVideoZone");
}

TEST_F(AdObject, QueriesWithoutTheSecondWrapper) {
    makeAdObject(false);
    adObject->sendMessage("CacheInterstitialNew");
    seconds(3);
    // The cached rewarded video of the first network is enough for this query.
    EXPECT_TRUE(handler->HasVideoAdsAchievement_rewarded());
    EXPECT_FALSE(handler->HasVideoAdsAchievement());  // needs the second wrapper
}

TEST_F(AdObject, ShowThenCacheRequestsANewInterstitialOnlyWhenTheOldOneIsGone) {
    makeAdObject(true);
    seconds(3);
    // Held by reference, so the counter below also sees requests that are added later.
    auto& loads = ads::AdNetworks::instance().unitNetwork().loads();
    auto interstitialLoads = [&] {
        int n = 0;
        for (auto& l : loads) n += l.kind == ads::AdKind::Interstitial;
        return n;
    };
    EXPECT_EQ(interstitialLoads(), 1);
    adObject->sendMessage("CacheInterstitialNew");  // still loaded: only the video is asked for
    EXPECT_EQ(interstitialLoads(), 1);
    adObject->sendMessage("ShowAdsMainMenu");
    // Showing uses up the loaded interstitial, so this step requests the next one, taking the
    // count from 1 to 2. The first ad is still on screen at that point: the new request does not
    // wait for it to close.
    adObject->sendMessage("CacheInterstitialNew");
    EXPECT_EQ(shown(), "interstitial");
    EXPECT_EQ(interstitialLoads(), 2);
    // Every request carries the game's fixed request extras.
    const ads::AdRequest& req = loads.back().request;
    // Compared with an optional that holds false, so a request that left the flag unset would fail
    // too.
    EXPECT_EQ(req.childDirectedTreatment(), std::optional<bool>(false));
    EXPECT_EQ(req.extra("color_bg"), "f9ca88");
    EXPECT_EQ(req.extra("color_text"), "000000");
}

TEST_F(AdObject, NetworkEventsAreLoggedInTheGamesWords) {
    // Capturing starts before the object exists, since the load events arrive during its first
    // seconds.
    log::Capture cap;
    config("ads.show_seconds", "1");
    resetAds();
    makeAdObject(true);
    adObject->sendMessage("CacheInterstitialNew");
    seconds(3);
    adObject->sendMessage("ShowVideoAdsAchievement_rewarded");
    // Longer than the one second set for ads.show_seconds, so the video closes by itself and the
    // closed event is logged without closeAd.
    seconds(2);
    for (const char* line : {"HandleInterstitialLoaded event received.", "HandleRewardBasedVideoLoaded event received.",
                             "ShowVideoAdsAchievement _Rewarded", "HandleRewardBasedVideoOpened event received",
                             "HandleRewardBasedVideoStarted event received", "HandleRewardBasedVideoRewarded event received for 1 coins",
                             "HandleRewardBasedVideoClosed event received"})
        EXPECT_TRUE(cap.contains(line)) << line;
    config("ads.primary.fill", "never");
    resetAds();
    // The old object goes before the new one is made, so a single ad object with the tag answers,
    // this time with a first network that never fills.
    engine.destroyImmediate(adObject);
    makeAdObject(true);
    seconds(3);
    adObject->sendMessage("ShowAdsMainMenu");
    EXPECT_TRUE(cap.contains("HandleInterstitialFailedToLoad event received with message: No fill"));
    EXPECT_TRUE(cap.contains("Interstitial is not ready yet."));
}

TEST_F(AdObject, DelayedChainsWaitASecondOfGameTime) {
    makeAdObject(true);
    seconds(3);
    adObject->sendMessage("ShowAdsWithDelay");
    // Set after the message, so the delay is already running when time stops. Five seconds of
    // frames add nothing to it; then 0.9 s is still short of the full second and another 0.2 s,
    // 1.1 s in all, passes it.
    engine.time().timeScale = 0;
    seconds(5);
    EXPECT_EQ(shown(), "none");  // stands still while time is stopped
    engine.time().timeScale = 1;
    seconds(0.9);
    EXPECT_EQ(shown(), "none");
    seconds(0.2);
    EXPECT_EQ(shown(), "interstitial");
    closeAd();

    // The interstitial was used up above, so this requests a new one along with the rewarded
    // video. Both are given time to load, yet the second network's video must win, as in the
    // video-first rows.
    adObject->sendMessage("CacheInterstitialNew");
    seconds(3);
    adObject->sendMessage("ShowAdsWithDelay_V_Int");  // a video is there: the video-first chain
    seconds(1.1);
    EXPECT_EQ(shown(), "placement:video");
}

TEST_F(AdObject, SendersSkipQuietlyWithoutTheAdObject) {
    EXPECT_EQ(adshandler::find(), nullptr);
    // The sender reports false when nobody is there to take the message, instead of failing.
    EXPECT_FALSE(kit::sendAdvert(messages::ShowAdsMainMenu));
    makeAdObject(true);
    adObject->setActive(false);  // before consent the ad object is off: look-ups miss it
    EXPECT_EQ(adshandler::find(), nullptr);
    adObject->setActive(true);
    EXPECT_EQ(adshandler::find(), handler);
    // makeAdObject names no scene; this pins that the object ends up in the persistent one.
    EXPECT_EQ(adObject->scene(), &engine.persistentScene());
}

TEST_F(AdObject, VideoButtonComesOnWhileTimeIsStopped) {
    makeAdObject(true);
    seconds(3);  // the networks fill
    // Stopped only after the fill, so what is left to test is the button's own polling. It turns
    // on within 0.6 s although game time stands still, so the poll cannot depend on scaled time.
    Time::setTimeScale(0);  // a win or pause panel
    GameObject* b = engine.createObject("VideoButton");
    auto* button = b->addComponent<ui::Button>();
    auto* vb = b->addComponent<VideoAdsButton>();
    vb->btn = button;
    frames(1);
    EXPECT_FALSE(button->interactable);
    seconds(0.6);
    EXPECT_TRUE(button->interactable);
    // The setter is static, so the scale goes back to 1 before the test ends.
    Time::setTimeScale(1);
}

TEST_F(AdObject, VideoButtonPaysOnlyWhenAVideoIsThere) {
    config("ads.primary.fill", "never");
    config("ads.secondary.fill", "never");
    resetAds();
    makeAdObject(true);
    GameObject* b = engine.createObject("VideoButton");
    auto* button = b->addComponent<ui::Button>();
    auto* vb = b->addComponent<VideoAdsButton>();
    vb->btn = button;
    vb->rewardKey = "Coins";
    vb->reward__ = 250;
    seconds(2);
    EXPECT_FALSE(button->interactable);
    // Called directly, past the disabled button: the method itself must find a video before it
    // pays, so no coins are stored and no ad opens.
    vb->ShowVideoAds();
    EXPECT_EQ(Prefs::getInt("Coins", 0), 0);
    EXPECT_EQ(shown(), "none");

    config("ads.secondary.fill", "always");
    resetAds();
    // Both objects are rebuilt so that the button polls the networks under the new fill.
    engine.destroyImmediate(adObject);
    engine.destroyImmediate(b);
    makeAdObject(true);
    b = engine.createObject("VideoButton");
    button = b->addComponent<ui::Button>();
    vb = b->addComponent<VideoAdsButton>();
    vb->btn = button;
    vb->rewardKey = "Coins";
    vb->reward__ = 250;
    frames(1);
    EXPECT_FALSE(button->interactable);  // off until the first poll
    seconds(2.1);
    EXPECT_TRUE(button->interactable);
    vb->ShowVideoAds();
    EXPECT_EQ(shown(), "placement:video");
    // The 250 coins are stored while the video is still on screen; payment does not wait for it to
    // close.
    EXPECT_EQ(Prefs::getInt("Coins", 0), 250);
    closeAd();
    // Gives the placement time to refill, as the next call needs a second video.
    seconds(3);
    vb->rewardKey.clear();  // no key: the video shows, nothing is paid
    vb->ShowVideoAds();
    EXPECT_NE(shown(), "none");
    // Still the 250 of the first video; a second payment would make it 500.
    EXPECT_EQ(Prefs::getInt("Coins", 0), 250);
}

}  // namespace
