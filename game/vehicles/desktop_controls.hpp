#pragma once
// Keyboard and gamepad for the on-screen controls: sits beside the MobileInput of the control
// panel and presses its operations as the buttons do, so a car on the touch path has one driver.
//   W / up, right trigger: accelerate       S / down, left trigger: brake
//   A D / left right, left stick: steer (through LR_Control; in the tilt scheme these keys tilt
//                                        the emulated device instead)
//   space, pad A: handbrake                 shift, pad X: boost
//   Escape / P, pad start: pause (again: resume)      R, pad Y: repair
// The driving keys and pad buttons are the player's bindings (DesktopInput::keysFor; the defaults
// are those above). While a key is held its value stays on the panel; letting go sends 0 once, so keys and the
// on-screen buttons can be used together.
#include "engine/core/api.hpp"

namespace game {

class MobileInput;

class DesktopControls : public eng::Component {
public:
    void start() override;
    void update() override;
    static void registerType();

private:
    eng::Ref<MobileInput> panel_;
    float accel_ = 0, brake_ = 0, ebrake_ = 0, steer_ = 0;
    bool boost_ = false;
    bool tilt_ = false;
};

}  // namespace game
