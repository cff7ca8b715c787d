#pragma once
// While the simulated ad networks show an advert, the window shows it: a full-screen panel above
// every canvas with the advert's network and unit, a countdown and a close control. Headless runs
// have no overlay: the advert just runs its time.
#include "engine/core/engine.hpp"

namespace app {

class AdOverlay : public eng::EngineSystem {
public:
    explicit AdOverlay(eng::Engine& engine);
    ~AdOverlay() override;
    void beginFrame(double realDt) override;

private:
    void build();
    eng::Engine& engine_;
    eng::Ref<eng::GameObject> root_;
    eng::Ref<eng::Component> countdown_;
};

}  // namespace app
