#pragma once
// Writes the car's spawn point into the scene's VehicleMenu until the level controllers do it
// themselves; they replace this. In the drift scene the point is the sub-level record's start,
// elsewhere this object's position, with its forward axis as the car's direction.
#include "engine/core/api.hpp"

namespace game {

class LevelSpawnStandIn : public eng::Component {
public:
    void start() override;
    static void registerType();
};

}  // namespace game
