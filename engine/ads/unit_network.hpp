#pragma once
// The simulated network that serves interstitials and rewarded videos by ad-unit id. Owned by
// AdNetworks; interstitial handles are made for it (InterstitialAd), and it owns one shared
// rewarded video.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "engine/ads/ad_request.hpp"
#include "engine/ads/ad_types.hpp"
#include "engine/ads/config.hpp"

namespace eng::ads {

namespace detail {
class UnitBackend;
struct Runtime;
}  // namespace detail

class RewardedVideo;

// A load the network accepted, as asked for.
struct UnitLoad {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    AdRequest request;
};

class UnitNetwork {
public:
    static constexpr std::size_t kLoadHistory = 64;

    ~UnitNetwork();
    UnitNetwork(const UnitNetwork&) = delete;
    UnitNetwork& operator=(const UnitNetwork&) = delete;

    // The one rewarded video of this network; lives as long as the network.
    RewardedVideo& rewardBasedVideo();
    const UnitNetworkConfig& config() const;
    // The latest accepted loads, oldest first, at most kLoadHistory of them.
    const std::deque<UnitLoad>& loads() const;

private:
    friend class AdNetworks;
    friend class InterstitialAd;
    UnitNetwork(UnitNetworkConfig config, std::shared_ptr<detail::Runtime> runtime);

    std::shared_ptr<detail::UnitBackend> backend_;
    std::unique_ptr<RewardedVideo> rewarded_;
};

}  // namespace eng::ads
