#pragma once
// Control of the car while no wheel touches the ground (in the air, or lying on its roof or
// side). All rates are angular accelerations in rad/s^2 about the car's own axes.
//  - flipPower: per unit of input: x pitch (pitch input, positive noses down), y yaw and z roll
//    (both from the yaw input; a negative z rolls towards the steering side);
//  - rotationCorrection: pulls the car back upright by itself: x pitch and z roll towards world
//    up, y yaw towards the direction of travel; an axis under player input is left alone;
//  - stopFlip: spin about an axis without input dies away, so a flip stops where the player
//    lets go.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/vehicle/vehicle_step.hpp"

namespace eng {

class AirControl : public Component {
public:
    Vec3 flipPower{0, 0, 0};
    Vec3 rotationCorrection{0, 0, 0};
    bool stopFlip = false;
    float stopFlipRate = 4;  // 1/s

    void apply(const VehicleStep& s, float yawInput, float pitchInput);
};

}  // namespace eng
