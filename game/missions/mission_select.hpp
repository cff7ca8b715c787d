#pragma once
// The mission list: pages through the five cash hunts, locks those not yet reached, shows the
// mission-mode totals and the share achieved, and starts the chosen one through the loading
// canvas. The chosen index goes to the mission run in the store ("missionSelect").
#include <string>
#include <vector>

#include "engine/core/api.hpp"

namespace eng::ui {
class Button;
class Image;
class Text;
}  // namespace eng::ui

namespace game {

class MissionSelect : public eng::Component {
public:
    static constexpr int kMissionCount = 5;
    // The shown names by clamped index.
    static const char* missionTitle(int index);  // nullptr outside 0..4

    std::vector<std::string> missionSprites;  // (scene) one picture per mission; bounds every index
    eng::Ref<eng::ui::Image> missionImage;
    eng::Ref<eng::ui::Text> missionName;
    eng::Ref<eng::GameObject> lockImage;
    eng::Ref<eng::ui::Button> selectButton;
    eng::Ref<eng::ui::Text> cash3Text, coin3Text, MispercentText;
    std::vector<eng::Ref<eng::ui::Image>> Stars;
    int missionIndex = 0;  // not always clamped: it opens on the achieved count
    float AchievedMission = 0, TotalMission = 5, missionPercent = 0;
    // Set by the back control: the next mission list created hides itself, so the menu it
    // returns to shows the modes instead of this list again.
    static bool leftForMenu;

    void awake() override;
    void onEnable() override;
    void start() override;

    void InitValue();
    void InitMission();
    void MissionName();
    void StarsColor();
    void ChangeMission(int step);
    void LevelChange();
    void MissionSelectionToMainMenu();
    void showad();
    void ShowVideoAds();
    void RewardVideoOrvek();
    void UadsOrvek();

    int clampedIndex() const;
    // "#,#": digits in groups of three with ',' between them; 0 gives an empty text.
    static std::string groupDigits(long long value);
    // The plain decimal text of a number ("20", "33.333332"), for the achieved percentage.
    static std::string plainNumber(float value);
    // "countMission" as an achieved count: a damaged value (negative, not a number, beyond any
    // count) is logged and read as 0.
    static float achievedCount();

    static void registerType();

private:
    void showPicture(int index);
    bool hideOnStart_ = false;
};

}  // namespace game
