#pragma once
// Chooses the one input path of a player car: the touch reader (MobileInputGet, fed by the level's
// control panel, which keys and gamepad feed too) or the engine's desktop input. Never both, so no
// two sources write the same car input.
#include "engine/core/api.hpp"

namespace game {

class CarSettings : public eng::Component {
public:
    eng::Ref<eng::GameObject> car_;  // kept for the scenes; not used

    void start() override { Car_Settings(); }
    // Touch input on, desktop input off.
    void Car_Settings();
    // Desktop input on, touch input off.
    void EditorControls();

    // Whether the control panel may drive `car`: not while its desktop input is live.
    static bool usesTouchInput(const eng::GameObject& car);
    static void registerType();

private:
    void select(bool touch);
};

}  // namespace game
