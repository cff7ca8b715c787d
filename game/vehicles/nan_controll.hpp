#pragma once
// Guards the player's car against a broken physics state: once its position has become
// not-a-number, the broken car is removed and the spawner puts the chosen car back at the level's
// spawn point, once. In a scene that brings its own car there is no template to spawn from, so
// the car is put back, at rest, where it last stood.
#include "engine/core/api.hpp"

namespace game {

class VehicleMenu;

class NANControll : public eng::Component {
public:
    eng::Vec3 position;              // last valid position
    eng::Vec3 rotation;              // last valid orientation, Euler angles
    bool isTranformCorrect = true;  // false once a stored car outside the garage led to a replacement
    eng::Ref<VehicleMenu> _vehicleMenu;

    // The replacement rule: x and y not-a-number, and z too unless the transform is already known bad.
    static bool isBroken(const eng::Vec3& p, bool isTranformCorrect);

    void start() override;
    void update() override;
    static void registerType();

private:
    void replace();
    bool replaced_ = false;
};

}  // namespace game
