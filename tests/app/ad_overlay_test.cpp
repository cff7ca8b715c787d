// The window's advert screen: up while an advert runs, with its countdown, closed by its control.
#include <gtest/gtest.h>

#include "app/ad_overlay.hpp"
#include "engine/ads/interstitial_ad.hpp"
#include "engine/ads/unit_network.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_fixture.hpp"

using namespace eng;

TEST(AdOverlay, ShowsTheRunningAdvertUntilItsCloseControlIsUsed) {
    gametest::GameFixture g;
    // Set ahead of resetAds(), and the countdown below starts from this value.
    g.config("ads.show_seconds", "5");
    g.resetAds();
    ::app::AdOverlay overlay(g.engine);
    ads::InterstitialAd ad(ads::AdNetworks::instance().unitNetwork(), "ca-app-pub-0000000000000000/0000000000");
    ad.loadAd(ads::AdRequest::Builder().build());
    // Time enough for the load to be answered. A loaded advert alone must not bring up the screen.
    g.seconds(2);
    EXPECT_EQ(g.engine.find("Advert Overlay"), nullptr);  // nothing on screen yet
    ASSERT_TRUE(ad.show());
    // The screen is looked for one frame after show(), once the overlay has had an update to
    // notice the advert.
    g.frames(1);
    GameObject* screen = g.engine.find("Advert Overlay");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->scene(), &g.engine.persistentScene());  // above whatever scene is open
    auto* details = screen->findChild("Details")->getComponent<ui::Text>();
    EXPECT_NE(details->text().find("interstitial"), std::string::npos);
    EXPECT_NE(details->text().find("closes in 5 s"), std::string::npos);
    g.seconds(2);
    // Reads through the pointer taken earlier, so the countdown has to change the same text and
    // not a rebuilt screen.
    EXPECT_NE(details->text().find("closes in 3 s"), std::string::npos);
    screen->findChild("Close")->getComponent<ui::Button>()->click();
    EXPECT_FALSE(ads::AdNetworks::instance().currentlyShowing());
    // The advert ends within the click, while its screen object gets two frames to disappear.
    g.frames(2);
    EXPECT_EQ(g.engine.find("Advert Overlay"), nullptr);
}
