/*
 * Gives the network and advert-kind enums fixed names; the "?" after each switch covers a value
 * outside the enumerators, such as one from a cast.
 */
#include "engine/ads/ad_types.hpp"

namespace eng::ads {

const char* networkName(Network network) {
    switch (network) {
        case Network::Unit: return "unit network";
        case Network::Placement: return "placement network";
    }
    return "?";
}

const char* kindName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial: return "interstitial";
        case AdKind::RewardedVideo: return "rewarded video";
        case AdKind::PlacementVideo: return "video";
    }
    return "?";
}

}  // namespace eng::ads
