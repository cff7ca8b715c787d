#pragma once
// The level's speedometer in "KM/H": the bound car's speed times four, where a reading of 240 or
// more shows as 235. The speed traps read `speed`.
#include <string>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "game/vehicles/hud_label.hpp"

namespace game {

class VehicleMenu;

class speedometerHandler : public eng::Component {
public:
    static constexpr float kScale = 4;        // world units per second to shown units
    static constexpr float kCapFrom = 240;    // a reading from here on ...
    static constexpr float kCapShown = 235;   // ... is replaced by this

    float speed = 0;
    eng::Ref<eng::ui::Text> speedText;
    eng::Ref<VehicleMenu> _vehicleMenu;

    // The reading for a car speed in world units per second.
    static float reading(float carSpeed);
    // The per-frame text: the reading rounded half to even, then "  KM/H" (two spaces).
    static std::string label(float speed);

    void start() override;
    void update() override;
    static void registerType();

private:
    hud::CachedLabel<int> label_;  // keyed by the rounded reading
};

}  // namespace game
