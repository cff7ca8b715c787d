#include "game/objects/diamond_scoring.hpp"

#include "engine/core/registry.hpp"

namespace game {

std::string diamondScoring::DiamongName = "0";
eng::Quat diamondScoring::playerRotation = eng::Quat::identity();

void diamondScoring::registerType() {
    eng::registerType<diamondScoring>("diamondScoring")
        .staticField("DiamongName", &diamondScoring::DiamongName)
        .staticField("playerRotation", &diamondScoring::playerRotation);
}

}  // namespace game
