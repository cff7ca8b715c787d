#include "game/vehicles/speedometer_handler.hpp"

#include <cmath>

#include "engine/core/math.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

float speedometerHandler::reading(float carSpeed) {
    const float s = carSpeed * kScale;
    return s >= kCapFrom ? kCapShown : s;
}

namespace {
std::string kmhText(int shown) { return std::to_string(shown) + "  KM/H"; }
}  // namespace

std::string speedometerHandler::label(float s) { return kmhText(eng::roundToInt(s)); }

void speedometerHandler::start() {
    if (!_vehicleMenu) _vehicleMenu = eng::findObjectOfType<VehicleMenu>();  // the scene's one spawner
    // Before the first frame the scene's value shows rounded up, without the gap.
    if (speedText) speedText->setText(std::to_string(eng::roundToInt(std::ceil(std::isfinite(speed) ? speed : 0.0f))) + "KM/H");
}

void speedometerHandler::update() {
    if (_vehicleMenu && _vehicleMenu->isCarSpawn) {
        VehicleMenu* m = VehicleMenu::_instance.get();
        eng::VehicleController* car = m ? m->vp.get() : nullptr;
        // A car that is gone or reports no finite speed leaves the last reading.
        if (car) {
            const float v = car->velocity().length();
            if (std::isfinite(v)) speed = reading(v);
        }
    }
    if (speedText) label_.show(*speedText, eng::roundToInt(speed), kmhText);
}

void speedometerHandler::registerType() {
    eng::registerType<speedometerHandler>("speedometerHandler")
        .field("speed", &speedometerHandler::speed)
        .field("speedText", &speedometerHandler::speedText)
        .field("_vehicleMenu", &speedometerHandler::_vehicleMenu);
}

}  // namespace game
