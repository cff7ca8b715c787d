#pragma once
// Ticks the simulated ad networks once per frame with the real frame time, so their events
// arrive on the main thread at frame boundaries.
#include "engine/core/engine.hpp"

namespace eng::ads {

class AdsSystem : public EngineSystem {
public:
    void beginFrame(double realDt) override;
    // The one system of this engine (added on first use).
    static AdsSystem& ensure(Engine& engine);
};

}  // namespace eng::ads
