#pragma once
// A bonus object of the drift scene: the player's car bumping into it adds 500 bonus points to
// the drift controller, once. Bonus points show in the drift score but never count toward the
// sub-level's target.
#include "engine/core/api.hpp"

namespace game {

class LevelsManagement;

class OnTriggerScore : public eng::Component {
public:
    static constexpr int kBonus = 500;

    eng::Ref<LevelsManagement> _LevelManager;
    bool isCollided = false;

    void start() override;
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();
};

}  // namespace game
