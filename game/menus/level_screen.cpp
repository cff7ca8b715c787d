/*
 * Runs a selection screen around a grid of level buttons. start() collects the grid's children
 * into `buttons`, and Next() uses that list to replace the first page with the second. Both
 * Previous() and BackToMenu() load the main menu, but only Previous() leaves the flag that makes
 * it open on the mode panel.
 */
#include "game/menus/level_screen.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/flow/names.hpp"
#include "game/level/kit.hpp"

namespace game {

void LevelScreen::awake() { kit::sendAdvert(messages::CacheInterstitialNew); }

void LevelScreen::start() {
    _audio = gameObject().getComponent<eng::AudioSource>();
    // A missing setting counts as on; a stored value other than 1 mutes the listener.
    eng::AudioListener::setVolume(eng::Prefs::getInt(keys::Sound, 1) == 1 ? 1.0f : 0.0f);
    // The list is also a registered field, so it is emptied before the children are added.
    buttons.clear();
    if (!levelButtons) {
        eng::log::error("LevelScreen \"", gameObject().path(), "\": no level grid (levelButtons)");
        return;
    }
    for (const auto& child : levelButtons->children()) buttons.emplace_back(child.get());
    anim = levelButtons->getComponent<eng::Animator>();
}

void LevelScreen::click() {
    if (_audio && _audio->isActiveAndEnabled()) _audio->play();
}

void LevelScreen::Next() {
    click();
    if (anim) anim->setInteger("State", 2);
    // The second page holds the buttons after the first eight, however many the grid has; a grid
    // of one page keeps it.
    const int count = static_cast<int>(buttons.size());
    if (count <= kPageSize) return;
    for (int i = 0; i < kPageSize; ++i)
        if (buttons[i]) buttons[i]->setActive(false);
    // With 12 buttons, indices 0 to 7 go off and 8 to 11 come on; min() keeps the loop inside a
    // second page that is not full.
    for (int i = kPageSize; i < std::min(count, 2 * kPageSize); ++i)
        if (buttons[i]) buttons[i]->setActive(true);
}

void LevelScreen::Previous() {
    click();
    // MainMenu::openOnModePanel reads this flag when the menu starts and sets it back to 0.
    eng::Prefs::setInt(keys::Back, 1);
    eng::SceneManager::loadScene(scenes::MainMenu);
}

void LevelScreen::BackToMenu() {
    eng::SceneManager::loadScene(scenes::MainMenu);
    click();
}

void LevelScreen::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void LevelScreen::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void LevelScreen::registerType() {
    eng::registerType<LevelScreen>("LevelScreen")
        .field("levelButtons", &LevelScreen::levelButtons)
        .field("buttons", &LevelScreen::buttons)
        .field("anim", &LevelScreen::anim)
        .field("_audio", &LevelScreen::_audio)
        .action("Next", &LevelScreen::Next)
        .action("Previous", &LevelScreen::Previous)
        .action("BackToMenu", &LevelScreen::BackToMenu)
        .action("ShowVideoAds", &LevelScreen::ShowVideoAds)
        .action("showad", &LevelScreen::showad);
}

}  // namespace game
