/*
 * Switches a car between its two input components by enabling one and disabling the other in a
 * single call.
 */
#include "game/vehicles/car_settings.hpp"

#include "engine/core/registry.hpp"
#include "engine/vehicle/desktop_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"

namespace game {

void CarSettings::Car_Settings() { select(true); }
void CarSettings::EditorControls() { select(false); }

void CarSettings::select(bool touch) {
    // A missing touch reader is reported only when touch is wanted; a missing desktop input is
    // accepted silently.
    if (auto* reader = gameObject().getComponent<MobileInputGet>()) reader->setEnabled(touch);
    else if (touch) eng::log::warn("CarSettings: '", gameObject().name(), "' has no MobileInputGet for touch input");
    if (auto* desktop = gameObject().getComponent<eng::DesktopInput>()) desktop->setEnabled(!touch);
}

bool CarSettings::usesTouchInput(const eng::GameObject& car) {
    auto* desktop = car.getComponent<eng::DesktopInput>();
    // A car without a desktop input, or with one that is disabled or inactive, counts as touch
    // driven.
    return !desktop || !desktop->isActiveAndEnabled();
}

void CarSettings::registerType() {
    eng::registerType<CarSettings>("CarSettings")
        .field("car_", &CarSettings::car_)
        .action("Car_Settings", &CarSettings::Car_Settings)
        .action("EditorControls", &CarSettings::EditorControls);
}

}  // namespace game
