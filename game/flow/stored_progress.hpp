#pragma once
// Every key the game keeps in the settings store. Readers pass their own default at the call
// site (several keys have different defaults at different readers); the comment on each key lists
// the defaults in use.
#include <string>

namespace game::keys {

// Progress and coins.
inline constexpr const char* LevelComplete = "LevelComplete";            // int; defaults 1
inline constexpr const char* LevelCompleteNew = "LevelCompleteNew";      // int; defaults 11
inline constexpr const char* LevelCompleteDrift = "LevelCompleteDrift";  // int; defaults 21
inline constexpr const char* missionCompleted = "missionCompleted";      // int; defaults 0
inline constexpr const char* missionSelect = "missionSelect";            // int; defaults 0, or 1 when advancing
inline constexpr const char* Coins = "Coins";                            // int; defaults 0

// Missions.
inline constexpr const char* countMission = "countMission";        // float; default 0
inline constexpr const char* TotalMission = "TotalMission";        // float; default 5, never written
inline constexpr const char* Cash = "Cash";                        // int; default 0
inline constexpr const char* Bounty = "Bounty";                    // int; default 0
inline std::string MissionComplete(int mission) { return "MissionComplete" + std::to_string(mission); }  // int; 0

// Cars.
inline constexpr const char* CurrentCar = "CurrentCar";    // int; default 0; above 5 spawns car 0
inline std::string CarOwned(int index) { return "Car" + std::to_string(index); }  // int; default 0
inline constexpr const char* CarSelected = "CarSelected";  // int; default 0
// A garage car's object name is also a key (int; 1 once bought).

// Options and navigation.
inline constexpr const char* Sound = "Sound";                      // int; default 1
inline constexpr const char* SoundManagement = "SoundManagement";  // int; default 0, never written
inline constexpr const char* GameMode = "GameMode";                // string; "Button", or "" for the highlight
inline constexpr const char* Mode = "Mode";                        // string; written only
inline constexpr const char* Controlls = "Controlls";              // int; written only
inline constexpr const char* Back = "Back";                        // int; default 0, one-shot
inline constexpr const char* BackFreeMode = "BackFreeMode";        // int; default 0, one-shot

// The settings screen (game/menus/player_settings.hpp; the bindings' keys are made there).
inline constexpr const char* MasterVolume = "MasterVolume";    // float 0..1; default 1
inline constexpr const char* MusicVolume = "MusicVolume";      // float 0..1; default 1
inline constexpr const char* EffectsVolume = "EffectsVolume";  // float 0..1; default 1
inline constexpr const char* ScreenWidth = "ScreenWidth";      // int; default 1280
inline constexpr const char* ScreenHeight = "ScreenHeight";    // int; default 720
inline constexpr const char* Fullscreen = "Fullscreen";        // int; default 0
inline constexpr const char* Vsync = "Vsync";                  // int; default 1
inline constexpr const char* ShowFps = "ShowFps";              // int; default 0

// Rating, consent and adverts.
inline constexpr const char* rate = "rate";                          // int; default 0
inline constexpr const char* RatePopUp = "RatePopUp";                // int; default 10
inline constexpr const char* NUMOFLEVELPLAYED = "NUMOFLEVELPLAYED";  // int; default 2
inline constexpr const char* ConsentPopUp = "ConsentPopUp";          // int; default 0

}  // namespace game::keys
