#pragma once
// The simulated ad networks' behaviour from the game's ads.* build settings.
#include <cstdint>

#include "engine/ads/config.hpp"
#include "engine/services/build_settings.hpp"

namespace game {

eng::ads::AdNetworksConfig adNetworksConfig(const eng::BuildSettings& settings, std::uint64_t seed);

}  // namespace game
