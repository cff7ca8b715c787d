#pragma once
// The build list the game's logic relies on: much of it derives the level from the active
// scene's build index (level number = build index - 4). assets/scenes/catalogue.json holds the
// same list; a test keeps the two in step.
#include <string>
#include <vector>

namespace game::scenes {

inline constexpr const char* Splash = "Splash";  // index 0; no sender names it
inline constexpr const char* MainMenu = "Main Menu";
inline constexpr const char* MainMenuNew = "Main Menu New";
inline constexpr const char* MissionScene = "Cash Hunt";  // index 3; opened by the mission selection
inline constexpr const char* LevelSelection = "Level Selection";
inline constexpr const char* LevelSelectionUpdate = "Level_Selection_Update";
inline constexpr const char* LevelSelectionDriftMode = "Level_Selection_DriftMode";
inline constexpr const char* DriftScene = "Level 21";
inline constexpr const char* DriftMode = "Drift Mode";
inline constexpr const char* FreeMode = "Free Mode";
inline constexpr const char* FreeModeNight = "Free Mode Night";
inline constexpr const char* Settings = "Settings";  // index 31; the settings screen on its own
inline constexpr const char* RingRun = "Ring Run";   // index 32; the ring course, from the free-roam choice

inline constexpr int kSplashIndex = 0;
inline constexpr int kFirstCareerIndex = 5;   // "Level 1"
inline constexpr int kLastCareerIndex = 14;   // "Level 10"
inline constexpr int kFirstTrickIndex = 15;   // "Level 11"
inline constexpr int kLastTrickIndex = 24;    // "Level 20"
inline constexpr int kDriftSceneIndex = 25;   // "Level 21"
inline constexpr int kDriftModeIndex = 26;    // free drift roaming
inline constexpr int kLevelIndexOffset = 4;   // level number = build index - 4

inline std::string levelSceneName(int levelNumber) { return "Level " + std::to_string(levelNumber); }

struct CatalogueEntry {
    int index;
    std::string name;
};
// The whole build list, in index order.
std::vector<CatalogueEntry> catalogue();

}  // namespace game::scenes
