/*
 * Turns the buttons of the free-roam choice panel into scene loads through LoadingScreen and into
 * messages passed to kit::sendAdvert. On awake the component publishes itself in `_instance`,
 * which MainMenu::FreeMode reads to switch `dayNightPanel` on; back() switches the panel off
 * again. The component must therefore have awoken before the menu's free-roam entry is pressed, or
 * that entry logs an error and opens nothing.
 */
#include "game/menus/day_night_mode_script.hpp"

#include "engine/core/registry.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"

namespace game {

eng::Ref<DayNightModeScript> DayNightModeScript::_instance;

// The last one to awake takes the reference without a check, so a newly loaded menu replaces the
// earlier holder.
void DayNightModeScript::awake() { _instance = this; }
void DayNightModeScript::start() { kit::sendAdvert(messages::CacheInterstitialNew); }

void DayNightModeScript::dayMode() { LoadingScreen::open(scenes::FreeMode); }
void DayNightModeScript::nightMode() { LoadingScreen::open(scenes::FreeModeNight); }
void DayNightModeScript::DrfitMode() { LoadingScreen::open(scenes::DriftMode); }

void DayNightModeScript::back() {
    if (dayNightPanel) dayNightPanel->setActive(false);
}

void DayNightModeScript::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void DayNightModeScript::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void DayNightModeScript::registerType() {
    eng::registerType<DayNightModeScript>("DayNightModeScript")
        .staticField("_instance", &DayNightModeScript::_instance)
        .field("dayNightPanel", &DayNightModeScript::dayNightPanel)
        .field("img", &DayNightModeScript::img)
        .action("dayMode", &DayNightModeScript::dayMode)
        .action("nightMode", &DayNightModeScript::nightMode)
        .action("DrfitMode", &DayNightModeScript::DrfitMode)
        .action("back", &DayNightModeScript::back)
        .action("ShowVideoAds", &DayNightModeScript::ShowVideoAds)
        .action("showad", &DayNightModeScript::showad);
}

}  // namespace game
