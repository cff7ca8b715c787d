/*
 * Takes the player from the rate prompt to the level information. Either answer hides the prompt
 * and ends in showLevelInfo, which turns on the first child of the object that onEnable looked up
 * by name. The delayed entries only start routines, which show their panel two seconds later and
 * set the time scale back to 1.
 */
#include "game/ads/rate_us.hpp"

#include "engine/core/registry.hpp"
#include "engine/services/application.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/build_config.hpp"

namespace game {

eng::Ref<RateUs> RateUs::_instance;

void RateUs::onEnable() {
    // Only an active object is found, so the named object has to stay active itself; what gets
    // switched on is its first child.
    LevelInfoPanel = eng::findObject(names::LevelInfoPanel);
    if (!LevelInfoPanel) eng::log::warn("RateUs: no active object named \"LevelInfoPanel\" in this scene");
}

void RateUs::showLevelInfo() {
    if (LevelInfoPanel && LevelInfoPanel->childCount() > 0) LevelInfoPanel->child(0)->setActive(true);
}

void RateUs::rateUsNow() {
    // Set before the page opens, and whether or not the player goes on to rate.
    eng::Prefs::setInt(keys::rate, 1);
    eng::app::openUrl(eng::BuildSettings::global().getString(buildkeys::StorePage));
    if (rateUsPanel) rateUsPanel->setActive(false);
    showLevelInfo();
}

void RateUs::noThanks() {
    if (rateUsPanel) rateUsPanel->setActive(false);
    showLevelInfo();
}

void RateUs::Info() {
    showLevelInfo();
    eng::Time::setTimeScale(1);
}

void RateUs::DelayRateUS() { startRoutine(delayRateUsRoutine()); }
void RateUs::LevelInfo() { startRoutine(levelInfoRoutine()); }

eng::Routine RateUs::delayRateUsRoutine() {
    co_await eng::WaitSeconds{2.0f};
    if (rateUsPanel) rateUsPanel->setActive(true);
    eng::Time::setTimeScale(1);
}

eng::Routine RateUs::levelInfoRoutine() {
    co_await eng::WaitSeconds{2.0f};
    showLevelInfo();
    eng::Time::setTimeScale(1);
}

void RateUs::registerType() {
    eng::registerType<RateUs>("RateUs")
        .staticField("_instance", &RateUs::_instance)
        .field("rateUsPanel", &RateUs::rateUsPanel)
        .field("LevelInfoPanel", &RateUs::LevelInfoPanel)
        .action("rateUsNow", &RateUs::rateUsNow)
        .action("noThanks", &RateUs::noThanks)
        .action("Info", &RateUs::Info)
        .action("DelayRateUS", &RateUs::DelayRateUS)
        .action("LevelInfo", &RateUs::LevelInfo);
}

}  // namespace game
