#pragma once
// Scene-wide values for stunt scoring, copied into class-level values when the component wakes:
// the drift connect delay (hundredths of a second a drift survives without sliding), the drift
// boost add (boost per m/s of sideways speed) and the inverse fixed-step factor (the physics
// step length divided by 0.01 s).
#include "engine/core/component.hpp"

namespace eng {

class StuntSettings : public Component {
public:
    float driftConnectDelay = 50;
    float driftBoostAdd = 1;

    static inline float globalDriftConnectDelay = 50;
    static inline float globalDriftBoostAdd = 1;
    static inline float inverseFixedStepFactor = 2;

    void awake() override;
};

}  // namespace eng
