#pragma once
// The ad networks as the game uses them, configured from the build settings: fill, fill delay
// and show time per network, and the named placement the rewarded chain falls back on.
#include "engine/ads/config.hpp"
#include "engine/services/build_settings.hpp"

namespace game {

eng::ads::AdNetworksConfig adNetworksConfig(const eng::BuildSettings& settings);

}  // namespace game
