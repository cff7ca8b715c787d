/*
 * Lets a test move an AdNetworks clock in frames and compare what fired with a list of short
 * words. makeConfig sets up both networks, framesFor turns seconds into a frame count for
 * runFrames, and an EventLog collects the events of whatever it was told to watch. framesFor takes
 * a tiny tolerance off before rounding up, so 2 seconds give 120 frames even if the product lands
 * a hair above 120.
 */
#pragma once
// Shared helpers of the ad network tests: fixed 1/60 s frames and a recorder of every event.
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ads/ad_networks.hpp"
#include "engine/ads/interstitial_ad.hpp"
#include "engine/ads/placement_network.hpp"
#include "engine/ads/rewarded_video.hpp"
#include "engine/ads/unit_network.hpp"

namespace ads_test {

using namespace eng::ads;

constexpr double kFrame = 1.0 / 60.0;

// Frames of 1/60 s until `seconds` have passed; at least one, as no result fires inside a call.
inline int framesFor(double seconds) { return std::max(1, static_cast<int>(std::ceil(seconds * 60.0 - 1e-9))); }

// Makes one update per frame, so something set off in one frame can be delivered in a later one of
// the same run, which a single long update would hold back.
inline void runFrames(AdNetworks& networks, int frames) {
    for (int i = 0; i < frames; ++i) networks.update(kFrame);
}

// Gives both networks the same fill rule and times, so a test can work out due moments without
// asking which network is meant. Other settings, such as the reward amount, keep their defaults.
inline AdNetworksConfig makeConfig(Fill fill = Fill::always(), double fillDelay = 1.0, double show = 5.0) {
    AdNetworksConfig c;
    c.unitNetwork.fill = fill;
    c.unitNetwork.fillDelaySeconds = fillDelay;
    c.unitNetwork.showSeconds = show;
    c.placementNetwork.fill = fill;
    c.placementNetwork.fillDelaySeconds = fillDelay;
    c.placementNetwork.showSeconds = show;
    return c;
}

// Every event as a short word, in the order they fired.
struct EventLog {
    // Compared whole against an Events list, so a missing, extra or misplaced event fails the
    // test.
    std::vector<std::string> events;
    // Keeps what subscribe returns for the life of the log. The handlers capture this, so a log
    // must not be copied or moved once it watches something: they would still write to the old
    // object.
    std::vector<Subscription> subscriptions;

    void add(std::string e) { events.push_back(std::move(e)); }

    // The prefix tells sources apart in one log, as in i:loaded and v:closed. The handlers capture
    // it by value, since the argument may be a temporary that is gone when they run.
    void watch(InterstitialAd& ad, const std::string& prefix = "") {
        subscriptions.push_back(ad.onLoaded().subscribe([this, prefix] { add(prefix + "loaded"); }));
        subscriptions.push_back(
            ad.onFailedToLoad().subscribe([this, prefix](const std::string& m) { add(prefix + "failed:" + m); }));
        subscriptions.push_back(ad.onOpening().subscribe([this, prefix] { add(prefix + "opening"); }));
        subscriptions.push_back(ad.onClosed().subscribe([this, prefix] { add(prefix + "closed"); }));
        subscriptions.push_back(ad.onLeftApplication().subscribe([this, prefix] { add(prefix + "left"); }));
    }

    void watch(RewardedVideo& video, const std::string& prefix = "") {
        subscriptions.push_back(video.onLoaded().subscribe([this, prefix] { add(prefix + "loaded"); }));
        subscriptions.push_back(
            video.onFailedToLoad().subscribe([this, prefix](const std::string& m) { add(prefix + "failed:" + m); }));
        subscriptions.push_back(video.onOpening().subscribe([this, prefix] { add(prefix + "opening"); }));
        subscriptions.push_back(video.onStarted().subscribe([this, prefix] { add(prefix + "started"); }));
        subscriptions.push_back(video.onRewarded().subscribe([this, prefix](const Reward& r) {
            // A stream prints the amount 1.0 as 1, giving v:rewarded:coins:1, where std::to_string
            // would write 1.000000 for a double.
            std::ostringstream os;
            os << prefix << "rewarded:" << r.type << ":" << r.amount;
            add(os.str());
        }));
        subscriptions.push_back(video.onClosed().subscribe([this, prefix] { add(prefix + "closed"); }));
        subscriptions.push_back(video.onLeftApplication().subscribe([this, prefix] { add(prefix + "left"); }));
    }

    // Takes no prefix, as each word already ends in or contains the placement id, for example
    // ready:video.
    void watch(PlacementNetwork& network) {
        subscriptions.push_back(network.onReady().subscribe([this](const std::string& id) { add("ready:" + id); }));
        subscriptions.push_back(
            network.onStarted().subscribe([this](const std::string& id) { add("started:" + id); }));
        subscriptions.push_back(network.onFinished().subscribe([this](const std::string& id, ShowResult r) {
            // Any result other than Completed is recorded as skipped.
            add("finished:" + id + (r == ShowResult::Completed ? ":completed" : ":skipped"));
        }));
    }
};

using Events = std::vector<std::string>;

}  // namespace ads_test
