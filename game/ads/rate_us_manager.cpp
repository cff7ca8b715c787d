/*
 * Decides at scene creation whether the rate prompt stays up, and stores the player's answer in
 * the settings. awake reads two keys and hides the object unless both allow the prompt. The click
 * handlers all close it and differ in what they store. CheckIfPromptRateDialogue stands apart: it
 * moves the level counter on and opens nothing.
 */
#include "game/ads/rate_us_manager.hpp"

#include "engine/core/registry.hpp"
#include "engine/services/application.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/build_config.hpp"

namespace game {

void RateUsManager::awake() {
    auto& settings = eng::BuildSettings::global();
    // A link set in the scene wins; the build settings only fill the blanks.
    if (androidStoreUrl.empty()) androidStoreUrl = settings.getString(buildkeys::RatePromptAndroid);
    if (iosStoreUrl.empty()) iosStoreUrl = settings.getString(buildkeys::RatePromptIos);
    if (acceptUrl.empty()) acceptUrl = settings.getString(buildkeys::RatePromptAccept);
    // Runs when the scene's objects are created, before the main menu's first start. A player who
    // chose "Never" (counter -1) is not asked again.
    if (eng::Prefs::getInt(keys::RatePopUp, 10) != 10 || eng::Prefs::getInt(keys::NUMOFLEVELPLAYED, 2) == kNever)
        gameObject().setActive(false);
}

void RateUsManager::OnClickedYes() {
    eng::app::openUrl(acceptUrl);
    eng::Prefs::setInt(keys::RatePopUp, 1);
    gameObject().setActive(false);
}

// Stores nothing, so the next awake can show the prompt again.
void RateUsManager::OnClickedLater() { gameObject().setActive(false); }

void RateUsManager::OnClickedNever() {
    eng::Prefs::setInt(keys::NUMOFLEVELPLAYED, kNever);
    eng::Prefs::save();
    gameObject().setActive(false);
}

void RateUsManager::CheckIfPromptRateDialogue() {
    int stored = eng::Prefs::getInt(keys::NUMOFLEVELPLAYED, 2);
    if (stored == kNever) return;  // counting on would undo the player's "Never"
    int count = stored + 1;
    eng::log::info("Count", count);
    // The counter stops at the limit: with 30, a stored 29 becomes 30, but a stored 30 gives 31
    // and is left alone.
    if (count <= NumberOfLevelPlayedToShowRateUs) eng::Prefs::setInt(keys::NUMOFLEVELPLAYED, count);
    eng::Prefs::save();
}

void RateUsManager::registerType() {
    eng::registerType<RateUsManager>("RateUsManager")
        .field("NumberOfLevelPlayedToShowRateUs", &RateUsManager::NumberOfLevelPlayedToShowRateUs)
        .field("androidStoreUrl", &RateUsManager::androidStoreUrl)
        .field("iosStoreUrl", &RateUsManager::iosStoreUrl)
        .field("acceptUrl", &RateUsManager::acceptUrl)
        .field("yesButton", &RateUsManager::yesButton)
        .field("laterButton", &RateUsManager::laterButton)
        .field("neverButton", &RateUsManager::neverButton)
        .field("canvasGroup", &RateUsManager::canvasGroup)
        .action("OnClickedYes", &RateUsManager::OnClickedYes)
        .action("OnClickedLater", &RateUsManager::OnClickedLater)
        .action("OnClickedNever", &RateUsManager::OnClickedNever)
        .action("CheckIfPromptRateDialogue", &RateUsManager::CheckIfPromptRateDialogue);
}

}  // namespace game
