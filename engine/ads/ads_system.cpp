#include "engine/ads/ads_system.hpp"

#include <map>

#include "engine/ads/ad_networks.hpp"

namespace eng::ads {

void AdsSystem::beginFrame(double realDt) { AdNetworks::instance().update(realDt); }

AdsSystem& AdsSystem::ensure(Engine& engine) {
    // One per engine; engines are few (the app's, or one per test) and outlive their systems' use.
    static std::map<Engine*, std::unique_ptr<AdsSystem>> systems;
    auto& s = systems[&engine];
    if (!s) s = std::make_unique<AdsSystem>();
    engine.addSystem(s.get());
    return *s;
}

}  // namespace eng::ads
