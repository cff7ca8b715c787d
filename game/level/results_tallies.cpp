/*
 * Writes the labels and point lines of the result panels and opens the next level from them. Each
 * tally fetches its level controller in start, raises isPanelEnabled in onEnable and fills its
 * texts in update. They differ in how long they write the points line: scoringNew until it has
 * seen a diamond level paid, ScoreManager for one frame, NextLevelLoader for as long as it is up.
 * Coins are only read here, from the stored preferences; no tally pays them.
 */
#include "game/level/results_tallies.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/text.hpp"
#include "game/flow/loading_screen.hpp"
#include "game/flow/names.hpp"
#include "game/flow/scene_catalogue.hpp"
#include "game/flow/stored_progress.hpp"
#include "game/level/kit.hpp"
#include "game/level/level_manager.hpp"
#include "game/level/levels_management.hpp"
#include "game/level/managing_level.hpp"

namespace game {

namespace {

constexpr int kTrickPoints = 5000;
constexpr int kPointsPerDiamond = 1000;

// The stunt controller the tallies read; a ring course's controller is none, and no fault.
eng::Ref<ManagingLevel> stuntController() {
    eng::GameObject* o = kit::levelControllerObject();
    // An empty result is normal on a ring course, so the tallies test their controller before
    // reading from it.
    if (o && o->getComponent<LevelManager>()) return {};
    return kit::findLevelController<ManagingLevel>();
}

int activeIndex() { return eng::SceneManager::activeScene().buildIndex(); }
int coins() { return eng::Prefs::getInt(keys::Coins, 0); }

// An unassigned text is skipped, so a panel may leave out lines it does not show.
void setText(const eng::Ref<eng::ui::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}
void show(const eng::Ref<eng::GameObject>& o, bool on) {
    if (o) o->setActive(on);
}

// The level after the one of this build index, through the loading canvas, with time running.
void openNextLevel() {
    // The label counts from build index - 4, so the next level is index - 3: at index 5 (level 1)
    // this opens level 2. The scene numbers run on through the tricks, so index 15 asks for level
    // 12 although its label reads 1.
    LoadingScreen::open(scenes::levelSceneName(activeIndex() - 3));
    eng::Time::setTimeScale(1);
}

}  // namespace

// ---- scoringNew

std::string scoringNew::levelLabelFor(int buildIndex) {
    // Both modes count from 1: career index 5 gives 1 and 14 gives 10, then trick index 15 gives 1
    // again and 24 gives 10.
    if (buildIndex < scenes::kFirstTrickIndex) return "Current Level : " + std::to_string(buildIndex - 4);
    if (buildIndex < scenes::kDriftSceneIndex) return "Current Level : " + std::to_string(buildIndex - 14);
    return "";
}

std::string scoringNew::diamondPointsLine(int diamonds) {
    // The product is widened before multiplying, since an int would overflow from 2,147,484
    // diamonds on.
    return "Level Points:  " + std::to_string(diamonds) + "           X    1000=" +
           std::to_string(static_cast<long long>(diamonds) * kPointsPerDiamond);
}

void scoringNew::start() {
    _LevelManager = stuntController();
    kit::sendAdvert(messages::CacheInterstitialNew);
}

void scoringNew::onEnable() {
    isPanelEnabled = true;
    kit::sendAdverts({messages::ShowVideoUAds, messages::CacheInterstitialNew});
    const std::string label = levelLabelFor(activeIndex());
    if (!label.empty()) setText(currentLevel, label);
}

void scoringNew::update() {
    // The total stands before the early return, so it follows the stored coins even after the
    // points line is finished or when there is no stunt controller.
    setText(TotalScoringText, "Total Points:  " + std::to_string(coins()));
    ManagingLevel* level = _LevelManager.get();
    if (!isPanelEnabled || !level) return;
    if (level->isTimeMode) {
        setText(LevelScore, "Level Points:  " + std::to_string(kTrickPoints));
        show(diamondImg, false);
        // A trick level leaves isPanelEnabled set, so its line is rewritten and the flag cleared
        // again on each frame the panel is up.
        level->ScoreAdded = false;
        return;
    }
    setText(LevelScore, diamondPointsLine(level->totalObj));
    show(diamondImg, true);
    // ScoreAdded is the controller's sign that the payment was made. Taking it here clears it and
    // ends the points line, which by then holds the final count; until then the line is refreshed
    // each frame.
    if (level->ScoreAdded) {
        level->ScoreAdded = false;
        isPanelEnabled = false;
    }
}

void scoringNew::NextLevel() { openNextLevel(); }
void scoringNew::ShowVideoAds() { kit::sendAdvert(messages::ShowVideoAdsAchievement); }
void scoringNew::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void scoringNew::registerType() {
    eng::registerType<scoringNew>("scoringNew")
        .field("TotalScoringText", &scoringNew::TotalScoringText)
        .field("diamondImg", &scoringNew::diamondImg)
        .field("LevelScore", &scoringNew::LevelScore)
        .field("currentLevel", &scoringNew::currentLevel)
        .field("isPanelEnabled", &scoringNew::isPanelEnabled)
        .field("_LevelManager", &scoringNew::_LevelManager)
        .action("NextLevel", &scoringNew::NextLevel)
        .action("ShowVideoAds", &scoringNew::ShowVideoAds)
        .action("showad", &scoringNew::showad);
}

// ---- ScoreManager

void ScoreManager::start() { _LevelManager = kit::findLevelController<LevelsManagement>(); }

void ScoreManager::onEnable() {
    isPanelEnabled = true;
    kit::sendAdverts({messages::ShowAdsMainMenu, messages::CacheInterstitialNew});
    // The stored sub-level counts from 0 and the label from 1: a stored 3 shows as 4.
    setText(currentLevel, "Current Level : " + std::to_string(eng::Prefs::getInt(keys::missionSelect, 0) + 1));
}

void ScoreManager::update() {
    if (!isPanelEnabled) return;
    // The points are the same either way; the flag changes only the spacing after the colon. It is
    // read here but not cleared.
    const bool paid = _LevelManager && _LevelManager->ScoreAdded;
    setText(LevelScore, (paid ? "Level Points: " : "Level Points:  ") + std::to_string(kTrickPoints));
    setText(TotalScoringText, "Total Points:  " + std::to_string(coins()));
    // One pass per opening: both lines show the values of the first update, and onEnable arms the
    // next pass.
    isPanelEnabled = false;
}

void ScoreManager::NextLevel() {
    // The drift scene again, on the sub-level "missionSelect" names.
    LoadingScreen::open(scenes::DriftScene);
    eng::Time::setTimeScale(1);
}

void ScoreManager::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void ScoreManager::registerType() {
    eng::registerType<ScoreManager>("ScoreManager")
        .field("TotalScoringText", &ScoreManager::TotalScoringText)
        .field("LevelScore", &ScoreManager::LevelScore)
        .field("currentLevel", &ScoreManager::currentLevel)
        .field("isPanelEnabled", &ScoreManager::isPanelEnabled)
        .field("_LevelManager", &ScoreManager::_LevelManager)
        .action("NextLevel", &ScoreManager::NextLevel)
        .action("showad", &ScoreManager::showad);
}

// ---- NextLevelLoader

void NextLevelLoader::start() { _LevelManager = stuntController(); }

void NextLevelLoader::onEnable() {
    isPanelEnabled = true;
    // Opening the panel starts the countdown to the next level by itself; calling the NextLevel
    // action during the wait changes nothing, as advancing_ is already set.
    NextLevel();
}

void NextLevelLoader::update() {
    if (!isPanelEnabled) return;
    // Nothing in this class clears isPanelEnabled or ScoreAdded, so the points appear in whichever
    // frame the payment is flagged and then stay. Before that the line holds a single space.
    if (ManagingLevel* level = _LevelManager.get()) {
        if (level->isTimeMode) {
            // The amount shown is this component's own timeModeReward, not a value read from the
            // controller.
            setText(LevelScore, level->ScoreAdded ? std::to_string(timeModeReward) : " ");
            show(diamondImg, false);
        } else if (level->ScoreAdded) {
            show(diamondImg, true);
            setText(LevelScore, std::to_string(level->totalObj) + "            X    1000=" +
                                    std::to_string(static_cast<long long>(level->totalObj) * kPointsPerDiamond));
        } else {
            setText(LevelScore, " ");
            show(diamondImg, false);
        }
    }
    setText(TotalScoringText, std::to_string(coins()));
}

void NextLevelLoader::NextLevel() {
    if (advancing_) return;
    advancing_ = true;
    startRoutine(advance());
}

eng::Routine NextLevelLoader::advance() {
    // The wait counts game time, so it can only end while time is running; that is why no time
    // scale is set here, unlike in openNextLevel.
    co_await eng::WaitSeconds{kAdvanceDelay};
    // The next level is build index - 3 ("Level " + build index + 1 would skip five levels).
    LoadingScreen::open(scenes::levelSceneName(activeIndex() - 3));
}

void NextLevelLoader::registerType() {
    eng::registerType<NextLevelLoader>("NextLevelLoader")
        .field("TotalScoringText", &NextLevelLoader::TotalScoringText)
        .field("diamondImg", &NextLevelLoader::diamondImg)
        .field("LevelScore", &NextLevelLoader::LevelScore)
        .field("isPanelEnabled", &NextLevelLoader::isPanelEnabled)
        .field("timeModeReward", &NextLevelLoader::timeModeReward)
        .field("_LevelManager", &NextLevelLoader::_LevelManager)
        .action("NextLevel", &NextLevelLoader::NextLevel);
}

// ---- levelfail

void levelfail::onEnable() { kit::sendAdverts({messages::ShowVideoUAds, messages::CacheInterstitialNew}); }
void levelfail::showad() { kit::sendAdvert(messages::ShowAdsMainMenu); }

void levelfail::registerType() {
    eng::registerType<levelfail>("levelfail").action("showad", &levelfail::showad);
}

}  // namespace game
