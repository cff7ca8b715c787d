#pragma once
// Two small contact helpers of the level scenes.
#include "engine/core/api.hpp"

namespace game {

// Removes its object `destroyAfter` seconds of game time after the player's car first touched it.
class DestroyObjafterCollision : public eng::Component {
public:
    float destroyAfter = 3;
    bool isTriggered = false;
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();
};

// Freezes whatever body lands on it: the colliding body becomes kinematic.
class CarSurface : public eng::Component {
public:
    void onCollisionEnter(eng::Collision& collision) override;
    static void registerType();
};

}  // namespace game
