#pragma once
// A control that opens a scene by name at once, for menu entries that lead to another screen
// (the main menu's missions entry opens "Main Menu New", where the mission list lives), or
// through the loading canvas, as the free-roam choices do (the ring course).
#include <string>

#include "engine/core/api.hpp"

namespace game {

class SceneLink : public eng::Component {
public:
    std::string sceneName;

    void Open();
    void Load();
    static void registerType();
};

}  // namespace game
