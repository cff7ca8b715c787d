/*
 * Gathers the registration of the level's vehicle components in one function, so a caller needs
 * just one call.
 */
#include "game/vehicles/register.hpp"

#include "game/vehicles/button_highlighter.hpp"
#include "game/vehicles/camera_position_setter.hpp"
#include "game/vehicles/car_settings.hpp"
#include "game/vehicles/car_sound.hpp"
#include "game/vehicles/desktop_controls.hpp"
#include "game/vehicles/mobile_input.hpp"
#include "game/vehicles/mobile_input_get.hpp"
#include "game/vehicles/nan_controll.hpp"
#include "game/vehicles/pressed_tint.hpp"
#include "game/vehicles/speedometer_handler.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace game {

// A component added to this group needs its header included above and its registerType call here.
// StuntDetect's call also registers StuntRecord, the element type of two of its lists, so that
// record has no line of its own.
void registerVehicleTypes() {
    StuntDetect::registerType();
    VehicleMenu::registerType();
    MobileInput::registerType();
    MobileInputGet::registerType();
    CarSettings::registerType();
    buttonHighlighter::registerType();
    DesktopControls::registerType();
    PressedTint::registerType();
    CarSound::registerType();
    NANControll::registerType();
    CameraPositionSetter::registerType();
    speedometerHandler::registerType();
}

}  // namespace game
