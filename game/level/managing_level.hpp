#pragma once
// The controller of the career levels, the trick levels and free drift (tag "LevelManager").
// Everything that differs between them comes from the scene's build index: the target count,
// how targets are placed, the countdown of the trick levels, the drift trim and the progress key.
// The scoring triggers report hits and pickups to it; it decides completion, writes progress,
// pays coins on a first completion and opens the win panel after a delay.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng::ui {
class Text;
}

namespace game {

class VehicleMenu;
class GameTimerScript;
class CheckInernetConnection;

class ManagingLevel : public eng::Component {
public:
    // Ring helpers (a stunt level may hold a ring course of its own).
    eng::Ref<eng::GameObject> ring;
    std::vector<eng::Vec3> ringPosition;
    std::vector<eng::Ref<eng::GameObject>> ringsobject;

    // Targets: one copy of `breakingObjectTemplate` at each marker.
    std::vector<eng::Ref<eng::Transform>> breakingObjectPosition;
    eng::Ref<eng::GameObject> breakingObjectTemplate;
    std::vector<eng::Ref<eng::GameObject>> breakingObject;
    std::vector<eng::Ref<eng::GameObject>> SignBoads;  // in the order they are to be hit
    std::vector<eng::Ref<eng::GameObject>> Lights;     // in the order they are to be hit
    eng::Ref<eng::GameObject> CarSpawnPoint;

    int collectedRings = 0;
    int hittingobjects = 0;
    eng::Ref<eng::ui::Text> ringCalculatorText, hittingObjectText, TotalHit, AlreadyHit;
    int totalObj = 0;
    eng::Ref<eng::GameObject> GameTimerObj;
    int BuildIndex = 0;
    bool isTimeMode = false, isDriftMode = false;
    eng::Vec3 _offSet;
    bool ScoreAdded = false;
    int rand = 0;

    static int OnLevelComplete;
    static int onLevelComp;
    static int count;

    // The target count of a build index: -1 where the scene's own value stays (25, outside 5..26),
    // -2 for "the number of markers" (15).
    static int targetCountFor(int buildIndex);
    // Whether the completion step has run in this visit (it runs once: one payment, one win delay).
    bool completed() const { return completed_; }

    void IsTaskComplete(int buildIndex);
    void NextPickup();
    void NextPickupLight();
    void LevelTarget();
    static void ResetStaticValues();
    void ShowVideoAds();
    void showad();
    void CreateRings();
    void NextRing();
    void DisappearMeshRenderer();

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    static void registerType();

private:
    void resetStaticValuesAction() { ResetStaticValues(); }
    void completionStep();
    void coinPayment(int nextLevel);
    void placeTargets();
    void driftSetUp();
    eng::Routine driftSwitch();
    eng::Routine winDelay();
    eng::Routine clearAlreadyHit();

    eng::Ref<eng::GameObject> winPopUp_;
    eng::Ref<VehicleMenu> spawner_;
    eng::Ref<GameTimerScript> timer_;
    eng::Ref<CheckInernetConnection> internet_;
    bool completed_ = false;
};

}  // namespace game
