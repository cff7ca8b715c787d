#pragma once
// A traffic-car target: hit again after the player drove away, it raises the shared flag the trick-level controller shows.
#include "engine/core/api.hpp"

namespace game {

class CarScores : public eng::Component {
public:
    static bool _isCarCollided;
    static void registerType();
};

}  // namespace game
