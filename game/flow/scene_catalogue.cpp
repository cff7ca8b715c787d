#include "game/flow/scene_catalogue.hpp"

namespace game::scenes {

std::vector<CatalogueEntry> catalogue() {
    std::vector<CatalogueEntry> out = {
        {0, Splash}, {1, MainMenu}, {2, MainMenuNew}, {3, MissionScene}, {4, LevelSelection},
    };
    for (int level = 1; level <= 21; ++level) out.push_back({level + kLevelIndexOffset, levelSceneName(level)});
    out.push_back({kDriftModeIndex, DriftMode});
    // Menus and free roaming sit from 27 on: the spawner uses the car already placed in the scene
    // there, and the free-roam scenes carry no level controller.
    out.push_back({27, LevelSelectionUpdate});
    out.push_back({28, LevelSelectionDriftMode});
    out.push_back({29, FreeMode});
    out.push_back({30, FreeModeNight});
    out.push_back({31, Settings});
    // Past the catalogue: a ring course writes no career progress from here (LevelManager).
    out.push_back({32, RingRun});
    return out;
}

}  // namespace game::scenes
