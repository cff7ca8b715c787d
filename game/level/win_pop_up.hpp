#pragma once
// The actions of the end-of-level panels: leave for a menu, restart, go on to the next level or
// drift sub-level, each around a video where the panel offers one. Every action that leaves or
// reloads the level sets the time scale back to 1 (the panels open with time stopped); all but
// LevelScreen also clear the level controllers' class-level values.
#include "engine/core/api.hpp"

namespace game {

class WinPopUp : public eng::Component {
public:
    // The selection screen of the level's mode: below 15 the career, 15 to 24 the tricks, from 25
    // the drift selection.
    static const char* selectionSceneFor(int buildIndex);

    void LevelScreen();
    void GameModes();
    void Home();
    void Restart();
    void restartDriftLevel();
    void NextLevelLoad();
    void NextLevelAfterVideo();
    void ShowVideo();
    void NextLevelDriftMode();
    void ShowAdDriftLevel();
    void ShowVideoAds();
    void showad();

    void start() override;
    static void registerType();

private:
    static void staticReset();
    static void reopenActiveScene();
};

}  // namespace game
