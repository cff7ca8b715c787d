#pragma once
// A light shining from a point (street lamps, headlights, glowing pickups), fading to nothing at
// `range`. The renderer lights with the few nearest the camera. Night-only lights (the default)
// shine only under a night sky, so lamps placed in a level stay dark by day.
#include "engine/core/component.hpp"
#include "engine/core/math.hpp"

namespace eng {

class PointLight : public Component {
public:
    Color color{1.0f, 0.85f, 0.6f, 1};
    float intensity = 1.5f;
    float range = 14;  // metres
    bool nightOnly = true;

    static void registerType();
};

}  // namespace eng
