#pragma once
// The splash scene's countdown: off in the scene until consent is given, then opens the main
// menu a quarter of a second of game time after it first starts.
#include "engine/core/api.hpp"

namespace game {

class Splash : public eng::Component {
public:
    void start() override;
    eng::Routine Delay_(float time);
    static void registerType();
};

}  // namespace game
