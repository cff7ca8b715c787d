#pragma once
// The simulated ad networks' behaviour from the build settings' ads.* keys.
#include <cstdint>

#include "engine/ads/config.hpp"
#include "engine/services/build_settings.hpp"

namespace app {

eng::ads::AdNetworksConfig adNetworksConfig(const eng::BuildSettings& settings, std::uint64_t seed);

}  // namespace app
