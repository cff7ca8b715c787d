#pragma once
// A diamond pickup. Class-level: the name of the last diamond taken (the respawn returns there)
// and the car's facing toward it.
#include <string>

#include "engine/core/api.hpp"

namespace game {

class diamondScoring : public eng::Component {
public:
    static std::string DiamongName;
    static eng::Quat playerRotation;
    static void registerType();
};

}  // namespace game
