#pragma once
// Puts a car back on its wheels: repairs it (when it has a VehicleDamage), and after one physics
// step turns it to (0, heading, 0), lifts it one unit along the world-up direction and stops it.
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"

namespace eng {

class VehicleReset : public Component {
public:
    float lift = 1;
    // Starts the routine; refused (false) while the car is inactive.
    bool resetUpright();
    bool resetting() const { return handle_.running(); }
    // The upright-reset routine itself, for callers that wait for it.
    Routine uprightRoutine();

private:
    RoutineHandle handle_;
};

}  // namespace eng
