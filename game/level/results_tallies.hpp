#pragma once
// The tallies of the win panels and the fail panel's script. A tally writes the level label, the
// level points and the coin total while its panel is up, and offers the next level through the
// loading canvas:
//   scoringNew       the career and trick levels (a ManagingLevel controller);
//   ScoreManager     the drift scene (LevelsManagement);
//   NextLevelLoader  the older ManagingLevel tally, which goes on by itself three seconds of game
//                    time after its panel opens (so never while time stands still);
//   levelfail        the time-over panel: asks the ad object for its adverts when it opens.
#include <string>

#include "engine/core/api.hpp"

namespace eng::ui {
class Text;
}

namespace game {

class ManagingLevel;
class LevelsManagement;

class scoringNew : public eng::Component {
public:
    eng::Ref<eng::ui::Text> TotalScoringText;  // "Total Points:  " and the coins
    eng::Ref<eng::GameObject> diamondImg;       // beside the level points of a diamond level
    eng::Ref<eng::ui::Text> LevelScore;         // the level points
    eng::Ref<eng::ui::Text> currentLevel;       // "Current Level : " and the level number
    bool isPanelEnabled = false;                // the level points line is still being written
    eng::Ref<ManagingLevel> _LevelManager;

    // "Current Level : N" for a build index, or "" where the label is left as it stands (25 on).
    static std::string levelLabelFor(int buildIndex);
    // "Level Points:  3           X    1000=3000" for three diamonds.
    static std::string diamondPointsLine(int diamonds);

    void NextLevel();
    void ShowVideoAds();
    void showad();

    void start() override;
    void onEnable() override;
    void update() override;
    static void registerType();
};

class ScoreManager : public eng::Component {
public:
    eng::Ref<eng::ui::Text> TotalScoringText;
    eng::Ref<eng::ui::Text> LevelScore;
    eng::Ref<eng::ui::Text> currentLevel;
    bool isPanelEnabled = false;
    eng::Ref<LevelsManagement> _LevelManager;

    void NextLevel();
    void showad();

    void start() override;
    void onEnable() override;
    void update() override;
    static void registerType();
};

class NextLevelLoader : public eng::Component {
public:
    static constexpr float kAdvanceDelay = 3;  // seconds of game time

    eng::Ref<eng::ui::Text> TotalScoringText;  // the coins as a bare number
    eng::Ref<eng::GameObject> diamondImg;
    eng::Ref<eng::ui::Text> LevelScore;
    bool isPanelEnabled = false;
    int timeModeReward = 5000;
    eng::Ref<ManagingLevel> _LevelManager;

    void NextLevel();

    void start() override;
    void onEnable() override;
    void onDisable() override { advancing_ = false; }  // the routine ends with the panel
    void update() override;
    static void registerType();

private:
    eng::Routine advance();
    bool advancing_ = false;  // one advance per visit: a second would open a second canvas
};

class levelfail : public eng::Component {
public:
    void showad();

    void onEnable() override;
    static void registerType();
};

}  // namespace game
