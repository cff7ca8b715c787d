#pragma once
// Hides its object in the free drift scene, where the gameplay texts have nothing to say.
#include "engine/core/api.hpp"

namespace game {

class GamePlayHider : public eng::Component {
public:
    void onEnable() override;
    static void registerType();
};

}  // namespace game
