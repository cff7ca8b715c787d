#pragma once
// The controller of a ring course (tag "LevelManager"): builds the rings along its positions,
// each facing the next, puts the car at the first ring facing the second, and takes the rings
// in order from their pickups. After the last ring it records progress; five seconds of game
// time later the win panel opens and the rings are paid for.
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng::ui {
class Text;
}

namespace game {

class LevelManager : public eng::Component {
public:
    eng::Ref<eng::GameObject> ring;
    std::vector<eng::Vec3> ringPosition;
    std::vector<eng::Ref<eng::GameObject>> ringsobject;
    int collectedRings = 0;
    eng::Ref<eng::ui::Text> ringCalculatorText;

    static constexpr int kCoinsPerRing = 1000;
    static constexpr float kWinDelay = 5;

    void IsTaskComplete();
    void NextRing();
    void CreateRings();
    void ShowVideoAds();
    void showad();
    bool completed() const { return completed_; }

    void awake() override;
    void start() override;
    static void registerType();

private:
    void completionStep();
    eng::Routine winDelay();
    eng::Ref<eng::GameObject> winPopUp_;
    bool completed_ = false;
};

}  // namespace game
