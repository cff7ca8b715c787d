/*
 * Saves the index a settings control passes in under the Controlls preference key, through an
 * action registered by name.
 */
#include "game/menus/setting_panel.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

void SettingPanel::controllSettings(int index) { eng::Prefs::setInt(keys::Controlls, index); }

void SettingPanel::registerType() {
    eng::registerType<SettingPanel>("SettingPanel").action("controllSettings", &SettingPanel::controllSettings);
}

}  // namespace game
