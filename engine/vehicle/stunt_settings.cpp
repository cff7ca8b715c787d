/*
 * Publishes stunt values on waking, the last instance winning; a 0.02 s step gives factor 2.
 */
#include "engine/vehicle/stunt_settings.hpp"

#include "engine/core/api.hpp"

namespace eng {

void StuntSettings::awake() {
    globalDriftConnectDelay = driftConnectDelay;
    globalDriftBoostAdd = driftBoostAdd;
    inverseFixedStepFactor = Time::fixedDeltaTime() / 0.01f;
}

}  // namespace eng
