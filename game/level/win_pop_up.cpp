#include "game/level/win_pop_up.hpp"

#include <algorithm>

#include "engine/core/registry.hpp"
#include "game/flow/names.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {
constexpr int kLastDriftSubLevel = 9;
int activeIndex() { return eng::SceneManager::activeScene().buildIndex(); }
}  // namespace

const char* WinPopUp::selectionSceneFor(int buildIndex) {
    if (buildIndex < scenes::kFirstTrickIndex) return scenes::LevelSelection;
    if (buildIndex < scenes::kDriftSceneIndex) return scenes::LevelSelectionUpdate;
    return scenes::LevelSelectionDriftMode;
}

void WinPopUp::start() { kit::sendAdvert(messages::CacheInterstitialNew); }

void WinPopUp::staticReset() {
    ManagingLevel::ResetStaticValues();
    LevelsManagement::ResetStaticValues();
}

void WinPopUp::reopenActiveScene() { eng::SceneManager::loadScene(activeIndex()); }

void WinPopUp::LevelScreen() {
    eng::Time::setTimeScale(1);
    eng::SceneManager::loadScene(selectionSceneFor(activeIndex()));
}

void WinPopUp::GameModes() {
    staticReset();
    eng::Prefs::setInt(keys::BackFreeMode, 1);  // the menu opens on the mode panel
    eng::SceneManager::loadScene(scenes::MainMenu);
    eng::Time::setTimeScale(1);
}

void WinPopUp::Home() {
    eng::Time::setTimeScale(1);
    staticReset();
    eng::SceneManager::loadScene(scenes::MainMenu);
}

void WinPopUp::Restart() {
    kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded);
    staticReset();
    reopenActiveScene();
    eng::Time::setTimeScale(1);
}

void WinPopUp::restartDriftLevel() {
    staticReset();
    reopenActiveScene();
    eng::Time::setTimeScale(1);
}

void WinPopUp::NextLevelLoad() {
    // Past the end of the build list the engine says so and the panel stays as it is, time
    // stopped, so its other buttons still serve.
    if (!eng::SceneManager::loadScene(activeIndex() + 1)) return;
    eng::Time::setTimeScale(1);
    staticReset();
}

void WinPopUp::NextLevelAfterVideo() {
    // The video skips this level: the next one opens, unlocked if it was not yet.
    const int next = activeIndex() - 3;
    if (next >= eng::Prefs::getInt(keys::LevelComplete, 1)) eng::Prefs::setInt(keys::LevelComplete, next);
    kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded);
    NextLevelLoad();
}

void WinPopUp::ShowVideo() {
    kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded);
    NextLevelLoad();
}

void WinPopUp::NextLevelDriftMode() {
    const int select = std::clamp(eng::Prefs::getInt(keys::missionSelect, 1) + 1, 1, kLastDriftSubLevel);
    eng::Prefs::setInt(keys::missionSelect, select);
    // The sub-level opened must be open; it is never unlocked past it, or its own completion
    // would find itself done already and pay nothing.
    if (eng::Prefs::getInt(keys::missionCompleted, 0) < select) eng::Prefs::setInt(keys::missionCompleted, select);
    reopenActiveScene();
    staticReset();
    eng::Time::setTimeScale(1);
}

void WinPopUp::ShowAdDriftLevel() {
    kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded);
    NextLevelDriftMode();
}

void WinPopUp::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement_rewarded); }
void WinPopUp::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void WinPopUp::registerType() {
    eng::registerType<WinPopUp>("WinPopUp")
        .action("LevelScreen", &WinPopUp::LevelScreen)
        .action("GameModes", &WinPopUp::GameModes)
        .action("Home", &WinPopUp::Home)
        .action("Restart", &WinPopUp::Restart)
        .action("restartDriftLevel", &WinPopUp::restartDriftLevel)
        .action("NextLevelLoad", &WinPopUp::NextLevelLoad)
        .action("NextLevelAfterVideo", &WinPopUp::NextLevelAfterVideo)
        .action("ShowVideo", &WinPopUp::ShowVideo)
        .action("NextLevelDriftMode", &WinPopUp::NextLevelDriftMode)
        .action("ShowAdDriftLevel", &WinPopUp::ShowAdDriftLevel)
        .action("ShowVideoAds", &WinPopUp::ShowVideoAds)
        .action("showad", &WinPopUp::showad);
}

}  // namespace game
