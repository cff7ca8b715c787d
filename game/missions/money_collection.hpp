#pragma once
// The mission run: counts the cash bags, bounties and time bonuses the player's car drives
// through, keeps the mission HUD and the mission-mode totals in the store up to date, and ends
// the run in the win panel (target reached) or the fail panel (the level countdown ran out).
// The chosen mission comes from the list in the store ("missionSelect").
#include <string>
#include <vector>

#include "engine/core/api.hpp"

namespace eng::ui {
class Image;
class Text;
}  // namespace eng::ui

namespace game {

class GameTimerScript;

class MoneyCollection : public eng::Component {
public:
    // What a mission asks for; bounties 0 and time bonuses 0 mean "not asked".
    struct Goal {
        int cash, bounties, timeBonuses;
    };
    static constexpr int kMissionCount = 5;
    static const Goal* goal(int mission);  // nullptr for an index that is not a mission
    // Cash a pickup tag pays (0 for a tag that pays none).
    static int cashFor(const std::string& tag);
    static constexpr float kTimeBonus = 30;      // seconds per timer pickup
    static constexpr float kNoticeSeconds = 1.5f;  // the pickup notice stays this long

    // The run, class-level: it outlives the scene and a new run clears it.
    static int onscreencash, bounties, missionNumber;
    static float missionCount;

    int target = 0, onScreenBounties = 0;
    int bagValue = 500;
    int timerCounter = 0;
    eng::Ref<eng::GameObject> AiCar;  // the chasing car, tagged "Chaser"
    // Tagged "PickUp": the guidance arrow follows it; the run keeps it on the nearest pickup left.
    eng::Ref<eng::GameObject> nextPickupMarker;

    eng::Ref<GameTimerScript> _gametimerInstance;
    std::vector<eng::Ref<eng::GameObject>> missionGet;  // one group of pickups per mission
    eng::Ref<eng::GameObject> LevelCompletePanel, LevelPausePanel, LevelFailPanel;
    eng::Ref<eng::ui::Text> ringCalculatorText, targetText, collectedBounties, DateTime, onTriggerText;
    eng::Ref<eng::ui::Image> bountiesImage;

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    // What the car met; the car forwards its trigger entries here (MoneyCollector).
    void onTriggerEnter(eng::Collider& other) override;
    void collect(eng::GameObject& met);

    void onlevelFail();
    void LevelCompletion();
    void SetMissionCount();
    void onClickPause();
    void onClickMenu();
    void backToLevelSelection();
    void showad();
    void ShowVideoAds();
    void RewardVideoOrvek();
    void IntertialOrvek();
    void UadsOrvek();

    static void clearRun();
    static void registerType();

private:
    void refreshTexts();
    void notice(const std::string& what);
    void followTheCar();
    void guideToNearestPickup();
    void addToTotal(const char* key, int amount);

    float noticeLeft_ = 0;
    bool carHooked_ = false;
    bool timerMissingLogged_ = false;
    bool unknownMissionLogged_ = false;
};

// Put on the player's car by the mission run: the car's trigger entries (the pickups it drives
// through) go to the run.
class MoneyCollector : public eng::Component {
public:
    eng::Ref<MoneyCollection> run;
    void onTriggerEnter(eng::Collider& other) override;
    static void registerType();
};

}  // namespace game
