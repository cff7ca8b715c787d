/*
 * Looks the networks up on every frame, so ticking carries on after AdNetworks::reset().
 */
#include "engine/ads/ads_system.hpp"

#include "engine/ads/ad_networks.hpp"

namespace eng::ads {

void AdsSystem::beginFrame(double realDt) { AdNetworks::instance().update(realDt); }

AdsSystem& AdsSystem::ensure(Engine& engine) { return engine.ensureSystem<AdsSystem>(); }

}  // namespace eng::ads
