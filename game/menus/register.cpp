/*
 * Registers the component types of the menus and the garage with the engine, one registerType()
 * call after another. The settings screen's types come last, through a function of their own.
 */
#include "game/menus/register.hpp"

#include "game/menus/day_night_mode_script.hpp"
#include "game/menus/game_play_hider.hpp"
#include "game/menus/level_buttons.hpp"
#include "game/menus/level_screen.hpp"
#include "game/menus/main_menu.hpp"
#include "game/menus/scene_link.hpp"
#include "game/menus/setting_panel.hpp"
#include "game/menus/settings_screen.hpp"
#include "game/vehicles/car_selection.hpp"
#include "game/vehicles/car_stand.hpp"
#include "game/vehicles/vehicle_item.hpp"
#include "game/vehicles/vehicle_sele.hpp"

namespace game {

void registerMenusTypes() {
    // These are static functions that do not run by themselves, so a new menu component needs its
    // own call in this list.
    MainMenu::registerType();
    SettingPanel::registerType();
    SceneLink::registerType();
    GamePlayHider::registerType();
    DayNightModeScript::registerType();
    LevelScreen::registerType();
    // The base goes ahead of its four subclasses, whose registrations refer to it through
    // base<LevelButton>().
    LevelButton::registerType();
    LevelSelection::registerType();
    LevelSelectionUpdated::registerType();
    Level_Selection_DriftMode::registerType();
    Drift_Level_Selection::registerType();
    // The garage (its classes live with the vehicles).
    VehicleItem::registerType();
    VehicleSele::registerType();
    CarSelection::registerType();
    CarStand::registerType();
    // The settings screen, its opener and the fps counter.
    registerSettingsScreenTypes();
}

}  // namespace game
