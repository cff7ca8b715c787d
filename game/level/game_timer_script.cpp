#include "game/level/game_timer_script.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "game/level/levels_management.hpp"

namespace game {

void GameTimerScript::start() {
    if (eng::SceneManager::activeScene().buildIndex() < 25) return;
    levelsManagement_ = eng::findObjectOfType<LevelsManagement>();
    if (!levelsManagement_) return;  // free drift and free roam: the scene's own countdown
    if (const LevelData* level = levelsManagement_->currentLevel()) gameTimer = level->gameTimer;
}

std::string GameTimerScript::format(float timeLeft, int& minutesOut, int& secondsOut) {
    double t = std::isfinite(timeLeft) && timeLeft > 0 ? timeLeft : 0.0;
    secondsOut = static_cast<int>(std::fmod(t, 60.0));
    minutesOut = static_cast<int>(std::fmod(std::trunc(t / 60.0), 60.0));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", minutesOut, secondsOut);
    return text;
}

void GameTimerScript::update() {
    if (isGameOver || !(gameTimer > 0)) return;
    gameTimer -= eng::Time::deltaTime();
    if (gameTimer <= 0) {
        gameTimer = 0;
        isGameOver = true;
    }
    timerString = format(gameTimer, minutes, seconds);
    if (gameTimerText) gameTimerText->setText(timerString);
}

void GameTimerScript::registerType() {
    eng::registerType<GameTimerScript>("GameTimerScript")
        .field("gameTimerText", &GameTimerScript::gameTimerText)
        .field("gameTimer", &GameTimerScript::gameTimer)
        .field("seconds", &GameTimerScript::seconds)
        .field("minutes", &GameTimerScript::minutes)
        .field("timerString", &GameTimerScript::timerString)
        .field("isGameOver", &GameTimerScript::isGameOver);
}

}  // namespace game
