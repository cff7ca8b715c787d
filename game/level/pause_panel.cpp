/*
 * Runs the pause panel's actions, the sound switch and the pause on losing focus. The panel is up
 * with the time scale at 0, so each way out sets it back to 1: Resume hides the panel, Restart and
 * Home load a scene. The stored sound choice is applied in start and flipped by Sound, which
 * changes the icons, the preference and the listener volume together.
 */
#include "game/level/pause_panel.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "game/flow/names.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"

namespace game {

namespace {
void show(eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void PausePanel::awake() { kit::sendAdvert(messages::CacheInterstitialNew); }

void PausePanel::start() {
    // Sound counts as on until a choice has been stored.
    if (eng::Prefs::getInt(keys::Sound, 1) == 1) {
        eng::AudioListener::setVolume(1);
        show(soundON, true);
    } else {
        eng::AudioListener::setVolume(0);
        show(soundOFF, true);
    }
}

bool PausePanel::showForFocusLoss() {
    if (eng::Time::timeScale() <= 0) return false;
    // The panel is looked up before time is stopped, so a scene without one keeps running.
    PausePanel* panel = eng::findObjectOfType<PausePanel>(true);
    if (!panel) return false;
    eng::Time::setTimeScale(0);
    panel->gameObject().setActive(true);
    return true;
}

void PausePanel::Resume() {
    eng::Time::setTimeScale(1);
    gameObject().setActive(false);
}

void PausePanel::Restart() {
    eng::Time::setTimeScale(1);
    eng::SceneManager::loadScene(eng::SceneManager::activeScene().buildIndex());
}

void PausePanel::Home() {
    eng::Time::setTimeScale(1);
    eng::SceneManager::loadScene("Main Menu");
}

void PausePanel::Sound() {
    // The icon, not the stored value, tells the current state, so this relies on start having
    // shown the icon that matches the preference.
    bool wasOn = soundON && soundON->activeSelf();
    show(soundOFF, wasOn);
    show(soundON, !wasOn);
    eng::Prefs::setInt(keys::Sound, wasOn ? 0 : 1);
    eng::AudioListener::setVolume(wasOn ? 0.0f : 1.0f);
}

void PausePanel::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded); }
void PausePanel::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void PausePanel::registerType() {
    eng::registerType<PausePanel>("PausePanel")
        .field("soundON", &PausePanel::soundON)
        .field("soundOFF", &PausePanel::soundOFF)
        .action("Resume", &PausePanel::Resume)
        .action("Restart", &PausePanel::Restart)
        .action("Home", &PausePanel::Home)
        .action("Sound", &PausePanel::Sound)
        .action("ShowVideoAds", &PausePanel::ShowVideoAds)
        .action("showad", &PausePanel::showad);
}

}  // namespace game
