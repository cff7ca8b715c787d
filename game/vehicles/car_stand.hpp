#pragma once
// The garage's turntable: turns the car on show (an active child with a rigid body) about the
// vertical axis, once it has come to rest on the stand.
#include "engine/core/api.hpp"

namespace game {

class CarStand : public eng::Component {
public:
    float degreesPerSecond = 25;

    void fixedUpdate() override;
    static void registerType();
};

}  // namespace game
