/*
 * Creates the backend that does the loading and showing, and the rewarded video that uses it.
 */
#include "engine/ads/unit_network.hpp"

#include <utility>

#include "engine/ads/detail/screen.hpp"
#include "engine/ads/detail/unit_backend.hpp"
#include "engine/ads/rewarded_video.hpp"

namespace eng::ads {

UnitNetwork::UnitNetwork(UnitNetworkConfig config, std::shared_ptr<detail::Runtime> runtime)
    : backend_(std::make_shared<detail::UnitBackend>(std::move(config), std::move(runtime))),
      rewarded_(new RewardedVideo(backend_)) {}

// Defined here because deleting rewarded_ needs the full RewardedVideo type. It is destroyed
// before backend_, so its destructor can still cancel a load.
UnitNetwork::~UnitNetwork() = default;

RewardedVideo& UnitNetwork::rewardBasedVideo() { return *rewarded_; }
const UnitNetworkConfig& UnitNetwork::config() const { return backend_->config(); }
const std::deque<UnitLoad>& UnitNetwork::loads() const { return backend_->loads(); }

}  // namespace eng::ads
