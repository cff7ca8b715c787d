#pragma once
// The names scripts meet each other by: tags, object names they look up, and named messages.
// Each is written once here; tests/game/names_test.cpp checks every message against the registry
// and every tag and object name against the shipped scene files, so a misspelling fails a test
// instead of silently finding nothing. A new name goes into its group and its list.
#include <array>

namespace game::tags {

inline constexpr const char* LevelManager = "LevelManager";  // the level controller
inline constexpr const char* admob = "admob";                // the persistent ad object
inline constexpr const char* Car = "Car";                    // the root of the player's car
inline constexpr const char* Canves = "Canves";              // the on-screen controls (MobileInput)
inline constexpr const char* PickUp = "PickUp";              // the target to go for next (the arrows follow it)
inline constexpr const char* Untagged = "Untagged";          // a target already taken
// The guidance arrow, hidden when a ring course is complete; no shipped scene has one yet.
inline constexpr const char* Arrow = "Arrow";
// The mission run: the chasing car and the pickups of the mission scene.
inline constexpr const char* Chaser = "Chaser";
inline constexpr const char* Cash500 = "Cash500";
inline constexpr const char* Cash1000 = "Cash1000";
inline constexpr const char* Cash1500 = "Cash1500";
inline constexpr const char* Cash2000 = "Cash2000";
inline constexpr const char* Cash2500 = "Cash2500";
inline constexpr const char* Cash5000 = "Cash5000";
inline constexpr const char* Cash10000 = "Cash10000";
inline constexpr const char* Timer = "Timer";
inline constexpr const char* Time2 = "Time2";
inline constexpr const char* Bounty = "Bounty";

inline constexpr std::array all{LevelManager, admob, Car, Canves, PickUp, Untagged,
                                Chaser, Cash500, Cash1000, Cash1500, Cash2000, Cash2500,
                                Cash5000, Cash10000, Timer, Time2, Bounty};

}  // namespace game::tags

namespace game::names {

inline constexpr const char* LevelCompletePopUp = "LevelComplete PopUp";  // the pop-up container
inline constexpr const char* LevelInfoPanel = "LevelInfoPanel";           // first child: the task panel

inline constexpr std::array all{LevelCompletePopUp, LevelInfoPanel};

}  // namespace game::names

namespace game::messages {

// To the loading canvas, with the scene name.
inline constexpr const char* LoadLevel = "LoadLevel";
// To the main menu: refresh the coin text.
inline constexpr const char* UpdateCoins = "UpdateCoins";

// To the ad object.
inline constexpr const char* CacheInterstitialNew = "CacheInterstitialNew";
inline constexpr const char* ShowAdsMainMenu = "ShowAdsMainMenu";
inline constexpr const char* ShowVideoAdsAchievement = "ShowVideoAdsAchievement";
inline constexpr const char* ShowVideoAdsAchievement_rewarded = "ShowVideoAdsAchievement_rewarded";
inline constexpr const char* ShowVideoUAds = "ShowVideoUAds";
inline constexpr const char* ShowAdsWithDelay = "ShowAdsWithDelay";
inline constexpr const char* ShowAdsWithDelay_V_Int = "ShowAdsWithDelay_V_Int";
inline constexpr const char* Show_More_Apps = "Show_More_Apps";
inline constexpr const char* ShowPauseAds = "ShowPauseAds";
inline constexpr const char* ShowVideoAdsAchievement_Unawarded = "ShowVideoAdsAchievement_Unawarded";

inline constexpr std::array all{LoadLevel,
                                UpdateCoins,
                                CacheInterstitialNew,
                                ShowAdsMainMenu,
                                ShowVideoAdsAchievement,
                                ShowVideoAdsAchievement_rewarded,
                                ShowVideoUAds,
                                ShowAdsWithDelay,
                                ShowAdsWithDelay_V_Int,
                                Show_More_Apps,
                                ShowPauseAds,
                                ShowVideoAdsAchievement_Unawarded};

// Sent by the mission screens, but no script handles them: they do nothing, on purpose. The test
// keeps them unhandled, so one that gains a handler moves to the list above.
inline constexpr const char* ShowVideoAdsAchievement_Orvek = "ShowVideoAdsAchievement_Orvek";
inline constexpr const char* Intertial = "Intertial";
inline constexpr const char* UAdsOrvek = "UAdsOrvek";

inline constexpr std::array unhandled{ShowVideoAdsAchievement_Orvek, Intertial, UAdsOrvek};

}  // namespace game::messages
