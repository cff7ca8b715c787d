/*
 * Decides at start whether a level button is open and, on a press, which scene it loads.
 * LevelButton holds the shared flow, and the subclasses supply their differences as a Mode value.
 * The number parsed from the object's name is compared with the stored progress and also picks the
 * scene. Progress is compared in start() alone, so a later change does not open a button that has
 * already started.
 */
#include "game/menus/level_buttons.hpp"

#include <charconv>

#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"

namespace game {

std::optional<int> LevelButton::number() const {
    const std::string& name = gameObject().name();
    int n = 0;
    // The whole name has to be consumed: "12" gives 12, while "12a", " 12" and a number too large
    // for int give nothing.
    auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), n);
    if (name.empty() || err != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return n;
}

void LevelButton::start() {
    const Mode m = mode();
    // The message goes out once per start, before or after the music call as the mode asks, and
    // also for buttons that stay locked.
    if (m.cachesBeforeMusic) kit::sendAdvert(messages::CacheInterstitialNew);
    soundManager::play(&soundManager::mm);
    if (!m.cachesBeforeMusic) kit::sendAdvert(messages::CacheInterstitialNew);
    std::optional<int> n = number();
    if (!n) {
        eng::log::error("level button \"", gameObject().path(), "\": its name is not a level number; it stays locked");
        return;
    }
    // With nothing stored and a default of 1, button "1" opens and "2" stops here because 1 < 2. A
    // default of 11 opens the buttons up to "11" in the same way.
    if (eng::Prefs::getInt(m.progressKey, m.progressDefault) < *n && !_Lock) return;
    unlocked_ = true;
    if (eng::GameObject* lock = gameObject().child(1)) lock->setActive(false);
    if (m.setsSprite)
        if (auto* image = gameObject().getComponent<eng::ui::Image>()) image->sprite = img;
    if (auto* button = gameObject().getComponent<eng::ui::Button>()) button->interactable = true;
}

void LevelButton::LevelChange() {
    LoadingScreen::open(scenes::levelSceneName(number().value_or(0)));
    kit::sendAdvert(messages::CacheInterstitialNew);
}

void LevelButton::ShowVideoAds() { kit::sendAdvert(mode().videoMessage); }
void LevelButton::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void LevelButton::registerType() {
    // LevelChange is virtual, so the action registered here reaches the override in
    // Drift_Level_Selection too.
    eng::registerType<LevelButton>("LevelButton")
        .field("_Lock", &LevelButton::_Lock)
        .field("img", &LevelButton::img)
        .action("LevelChange", &LevelButton::LevelChange)
        .action("ShowVideoAds", &LevelButton::ShowVideoAds)
        .action("showad", &LevelButton::showad);
}

LevelButton::Mode LevelSelection::mode() const {
    // The values are positional: progress key, default, setsSprite, cachesBeforeMusic, video
    // message. Swapping the two bools would still compile.
    return {keys::LevelComplete, 1, true, false, messages::ShowVideoAdsAchievement_rewarded};
}
void LevelSelection::registerType() { eng::registerType<LevelSelection>("LevelSelection").base<LevelButton>(); }

LevelButton::Mode LevelSelectionUpdated::mode() const {
    return {keys::LevelCompleteNew, 11, true, false, messages::ShowVideoAdsAchievement};
}
void LevelSelectionUpdated::registerType() {
    eng::registerType<LevelSelectionUpdated>("LevelSelectionUpdated").base<LevelButton>();
}

LevelButton::Mode Level_Selection_DriftMode::mode() const {
    return {keys::LevelCompleteDrift, 21, false, false, messages::ShowVideoAdsAchievement};
}
void Level_Selection_DriftMode::registerType() {
    eng::registerType<Level_Selection_DriftMode>("Level_Selection_DriftMode").base<LevelButton>();
}

LevelButton::Mode Drift_Level_Selection::mode() const {
    return {keys::missionCompleted, 0, true, true, messages::ShowVideoAdsAchievement};
}

void Drift_Level_Selection::LevelChange() {
    // The missions share one scene whose name carries no number, so the choice is stored before
    // the load is opened.
    eng::Prefs::setInt(keys::missionSelect, number().value_or(0));
    LoadingScreen::open(scenes::DriftScene);
    kit::sendAdvert(messages::CacheInterstitialNew);
}

void Drift_Level_Selection::registerType() {
    eng::registerType<Drift_Level_Selection>("Drift_Level_Selection").base<LevelButton>();
}

}  // namespace game
