/*
 * Drives the main menu by switching panels, loading scenes and writing choices to eng::Prefs.
 * Play() leads to the garage panels, while the mode actions lead to a selection scene or, in
 * FreeMode(), to the panel that DayNightModeScript publishes. The store is the state shared with
 * other screens: start() consumes the flags they leave there, and the coin text is read back from
 * it on every update.
 */
#include "game/menus/main_menu.hpp"

#include <limits>

#include "engine/core/registry.hpp"
#include "engine/services/application.hpp"
#include "engine/services/build_settings.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/sound_manager.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"
#include "game/menus/day_night_mode_script.hpp"

namespace game {

namespace {
// A reference that is not set is skipped, so callers can switch optional panels without checking
// them.
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (eng::GameObject* g = o.get()) g->setActive(on);
}
// A count from the store plus some, stopping at the largest int: a damaged value near the top
// must not wrap round to a negative one.
int plus(int stored, int add) {
    constexpr int top = std::numeric_limits<int>::max();
    // Comparing with top - add keeps the test itself from overflowing, provided `add` is not
    // negative. With a 32-bit int and add = 5000, a stored 2147480000 exceeds 2147478647 and gives
    // 2147483647.
    return stored > top - add ? top : stored + add;
}
}  // namespace

void MainMenu::onEnable() { kit::sendAdvert(messages::CacheInterstitialNew); }

void MainMenu::openOnModePanel(const char* flag) {
    // The flag works once: it is cleared below, so the next ordinary visit does not open on the
    // mode panel again. If both flags are set, the second call just repeats the same switches.
    if (eng::Prefs::getInt(flag, 0) != 1) return;
    show(SettingPanel, false);
    show(characterSelectionPanel, false);
    show(characterPanel, false);
    show(gameMode, true);
    eng::Prefs::setInt(flag, 0);
}

void MainMenu::start() {
    openOnModePanel(keys::Back);
    openOnModePanel(keys::BackFreeMode);
    // The value 10 doubles as the default and as the mark for "do not count". A stored 3 becomes 4
    // at this start, and a count that climbs to 10 stays there.
    int rate = eng::Prefs::getInt(keys::RatePopUp, 10);
    if (rate != 10) eng::Prefs::setInt(keys::RatePopUp, plus(rate, 1));
    _audio = gameObject().getComponent<eng::AudioSource>();
    if (eng::Prefs::getInt(keys::Sound, 1) == 1) {
        // Only the matching icon is switched on here and the other is left as it is;
        // showSoundIcons() is what sets both.
        show(soundON, true);
        eng::AudioListener::setVolume(1);
    } else {
        eng::AudioListener::setVolume(0);
        show(soundOFF, true);
        // Silent until the player turns sound on; then it is already running.
        if (_audio) _audio->play();
    }
    UpdateCoins();
    soundManager::play(&soundManager::mm);
}

// Reading the balance on each update means that code changing the coins has no need to notify the
// menu.
void MainMenu::update() { UpdateCoins(); }

void MainMenu::UpdateCoins() {
    if (coinsText) coinsText->setText(std::to_string(eng::Prefs::getInt(keys::Coins, 0)));
}

void MainMenu::Play() {
    kit::sendAdvert(messages::ShowAdsMainMenu);
    show(characterSelectionPanel, true);
    show(characterPanel, true);
    kit::sendAdvert(messages::CacheInterstitialNew);
}

void MainMenu::Back() {
    show(characterSelectionPanel, false);
    show(characterPanel, false);
    kit::sendAdvert(messages::CacheInterstitialNew);
}

// Reverses the switches of openOnModePanel for the garage and mode panels, but leaves the settings
// panel alone.
void MainMenu::GameModeBack() {
    show(characterSelectionPanel, true);
    show(characterPanel, true);
    show(gameMode, false);
}

void MainMenu::Setting() { show(SettingPanel, true); }
void MainMenu::CloseSettPanel() { show(SettingPanel, false); }

void MainMenu::showSoundIcons(bool on) {
    show(soundON, on);
    show(soundOFF, !on);
}

void MainMenu::Sound() {
    // Volume, icons and stored value all follow from this one reading, so they change together. A
    // stored value other than 1 counts as off, and the press then writes 1.
    bool wasOn = eng::Prefs::getInt(keys::Sound, 1) == 1;
    eng::AudioListener::setVolume(wasOn ? 0.0f : 1.0f);
    showSoundIcons(!wasOn);
    eng::Prefs::setInt(keys::Sound, wasOn ? 0 : 1);
}

void MainMenu::CareerMode() {
    eng::Prefs::setString(keys::Mode, "Career");
    eng::SceneManager::loadScene(scenes::LevelSelection);
}

void MainMenu::TrickMode() { eng::SceneManager::loadScene(scenes::LevelSelectionUpdate); }
void MainMenu::DriftMode() { eng::SceneManager::loadScene(scenes::LevelSelectionDriftMode); }

void MainMenu::FreeMode() {
    // Written before the panel is looked up, so the mode is "Free" even when the panel is missing
    // and only the error is logged.
    eng::Prefs::setString(keys::Mode, "Free");
    DayNightModeScript* choice = DayNightModeScript::_instance.get();
    if (!choice || !choice->dayNightPanel) {
        eng::log::error("MainMenu: no free-roam choice panel (DayNightModeScript) in \"",
                        eng::SceneManager::activeScene().name(), "\"");
        return;
    }
    choice->dayNightPanel->setActive(true);
}

// PlayerSettings::load reads this key and takes any string but "Tilt" as "Button", so the spelling
// must match there. PlayerSettings::store leaves the key alone, which makes these two actions its
// writers in the menu.
void MainMenu::TiltMode() { eng::Prefs::setString(keys::GameMode, "Tilt"); }
void MainMenu::ButtonMode() { eng::Prefs::setString(keys::GameMode, "Button"); }

void MainMenu::MoreGames() { eng::app::openUrl(eng::BuildSettings::global().getString("urls.developer_page")); }
void MainMenu::rateUs() { eng::app::openUrl(eng::BuildSettings::global().getString("urls.store_page")); }

void MainMenu::VideoReward() {
    // The reward does not wait for the video: coins are paid whether or not one could be shown.
    kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded);
    // A balance of 12000 becomes 17000; near the top of int, plus() caps it. The new figure
    // appears with the next UpdateCoins().
    eng::Prefs::setInt(keys::Coins, plus(eng::Prefs::getInt(keys::Coins, 0), kVideoReward));
}

void MainMenu::registerType() {
    eng::registerType<MainMenu>("MainMenu")
        .field("characterSelectionPanel", &MainMenu::characterSelectionPanel)
        .field("characterPanel", &MainMenu::characterPanel)
        .field("gameMode", &MainMenu::gameMode)
        .field("soundButtImage", &MainMenu::soundButtImage)
        .field("soundON", &MainMenu::soundON)
        .field("soundOFF", &MainMenu::soundOFF)
        .field("SettingPanel", &MainMenu::SettingPanel)
        .field("ratePlanel", &MainMenu::ratePlanel)
        .field("_audio", &MainMenu::_audio)
        .field("fill", &MainMenu::fill)
        .field("coinsText", &MainMenu::coinsText)
        .action("Play", &MainMenu::Play)
        .action("Back", &MainMenu::Back)
        .action("GameModeBack", &MainMenu::GameModeBack)
        .action("Setting", &MainMenu::Setting)
        .action("CloseSettPanel", &MainMenu::CloseSettPanel)
        .action("Sound", &MainMenu::Sound)
        .action("CareerMode", &MainMenu::CareerMode)
        .action("TrickMode", &MainMenu::TrickMode)
        .action("DriftMode", &MainMenu::DriftMode)
        .action("FreeMode", &MainMenu::FreeMode)
        .action("TiltMode", &MainMenu::TiltMode)
        .action("ButtonMode", &MainMenu::ButtonMode)
        .action("MoreGames", &MainMenu::MoreGames)
        .action("rateUs", &MainMenu::rateUs)
        .action("VideoReward", &MainMenu::VideoReward)
        .action("UpdateCoins", &MainMenu::UpdateCoins);
}

}  // namespace game
