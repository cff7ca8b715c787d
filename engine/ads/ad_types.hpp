#pragma once
// Plain types shared by the simulated ad networks and whoever draws their adverts.
#include <string>

namespace eng::ads {

// Which simulated SDK an advert comes from: the one serving ads by ad-unit id, or the one
// serving videos by placement.
enum class Network { Unit, Placement };
enum class AdKind { Interstitial, RewardedVideo, PlacementVideo };
// How a placement video ended: watched to the end, or closed early.
enum class ShowResult { Completed, Skipped };

struct Reward {
    std::string type;
    double amount = 0.0;
};

// The advert on screen now; the renderer draws it and offers the close control.
struct ShownAd {
    Network network = Network::Unit;
    AdKind kind = AdKind::Interstitial;
    std::string id;            // ad-unit id or placement id
    double secondsLeft = 0.0;  // until it closes by itself
    double seconds = 0.0;      // its whole length
};

const char* networkName(Network network);
const char* kindName(AdKind kind);

}  // namespace eng::ads
