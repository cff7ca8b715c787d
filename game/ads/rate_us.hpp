#pragma once
// The rate-us panel of the level scenes, and the level-information panel shown after it.
#include "engine/core/api.hpp"

namespace game {

class RateUs : public eng::Component {
public:
    static eng::Ref<RateUs> _instance;  // the most recently created one
    eng::Ref<eng::GameObject> rateUsPanel;
    eng::Ref<eng::GameObject> LevelInfoPanel;  // found by name each time this becomes active

    void awake() override { _instance = this; }
    void onEnable() override;
    void rateUsNow();
    void noThanks();
    void Info();
    void DelayRateUS();
    void LevelInfo();
    static void registerType();

private:
    void showLevelInfo();
    eng::Routine delayRateUsRoutine();
    eng::Routine levelInfoRoutine();
};

}  // namespace game
