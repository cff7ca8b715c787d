#pragma once
// The drift scene's controller and its sub-level records. The sub-level of a visit is chosen
// from "missionSelect" when the controller is created and kept for the whole visit. Three
// seconds after start it puts the car into drift trim (assist on, per-car tyres); from then on
// it shows the drift score plus bonus points and completes the sub-level, once, when the drift
// score alone reaches the record's target. The countdown running out shows the time-over panel.
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng {
class VehicleController;
namespace ui {
class Text;
}
}  // namespace eng

namespace game {

class adshandler;
class CheckInernetConnection;
class GameTimerScript;
class StuntDetect;
class VehicleMenu;

struct LevelData {
    std::vector<eng::Vec3> playerPosition;  // [0]: start and drift-respawn position
    std::vector<eng::Vec3> playerRotation;  // [0]: start heading, Euler degrees
    int levelTarget = 0;                    // drift score that completes the sub-level
    float gameTimer = 0;                    // countdown length, seconds
};

class LevelsManagement : public eng::Component {
public:
    static constexpr int kDriftBuildIndex = 25;  // from here on the scene is a drift scene
    static constexpr float kDriftSwitchDelay = 3;  // seconds of game time in normal trim
    static constexpr float kWinDelay = 3;
    static constexpr int kCompletionCoins = 5000;
    static constexpr float kMaxDriftAngle = 90;

    static int missionSelected;
    bool ScoreAdded = false;                  // the completion paid
    eng::Ref<eng::ui::Text> hittingObjectText;  // drift score plus bonus
    eng::Ref<eng::ui::Text> TotalHit;           // "/ " and the target
    int hittingobjects = 0;                     // bonus points
    eng::Ref<eng::GameObject> winPopUp;         // the pop-up container
    static int count;                           // time-overs of this visit with a video ready
    std::vector<LevelData> levelData;
    static int BuildIndex;
    bool isDriftMode = false;

    void isDriftTaskComplete();
    void IsTaskComplete();
    static void ResetStaticValues();
    void showad();

    // The record of this visit, or nullptr (logged) when the scene has none for it.
    const LevelData* currentLevel() const;
    // The drift tyres and assist of a stored "CurrentCar", applied to `car`'s first four wheels
    // and its drift assist. False (logged) when the car lacks wheels for the table.
    static bool applyDriftTrim(eng::VehicleController& car, int currentCar);

    bool isTaskCompleted() const { return isTaskCompleted_; }
    StuntDetect* stunter() const { return stunter_.get(); }

    void awake() override;
    void start() override;
    void update() override;
    static void registerType();

private:
    eng::Routine driftSwitch();
    bool switchCarToDrift();
    void completeTask();
    void resetStaticValuesAction() { ResetStaticValues(); }
    eng::Routine winDelay();
    eng::GameObject* popUp();

    eng::Ref<StuntDetect> stunter_;
    eng::Ref<VehicleMenu> spawner_;
    eng::Ref<GameTimerScript> timer_;
    bool isTaskCompleted_ = false;
    eng::Ref<CheckInernetConnection> internet_;
    eng::Ref<adshandler> ads_;  // none without the ad object
    bool waitingForCarLogged_ = false;
    mutable bool missingLevelLogged_ = false;
};

}  // namespace game
ENG_RECORD(game::LevelData);
