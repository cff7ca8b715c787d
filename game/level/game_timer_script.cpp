/*
 * Runs a countdown that stops itself at zero. The length is the component's own field unless start
 * finds a level record to take it from; update then lowers it, splits it into minutes and seconds,
 * and rebuilds the text only when one of those changed. format gives the same split and text
 * without touching a timer.
 */
#include "game/level/game_timer_script.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"
#include "game/level/levels_management.hpp"
#include "game/vehicles/hud_label.hpp"

namespace game {

void GameTimerScript::start() {
    // Scenes below index 25 keep the gameTimer set on the component.
    if (eng::SceneManager::activeScene().buildIndex() < 25) return;
    levelsManagement_ = eng::findObjectOfType<LevelsManagement>();
    if (!levelsManagement_) return;  // free drift and free roam: the scene's own countdown
    if (const LevelData* level = levelsManagement_->currentLevel()) gameTimer = level->gameTimer;
}

namespace {
void split(float timeLeft, int& minutes, int& seconds) {
    // Negative, infinite and NaN times count as 0, since NaN has no defined conversion to int.
    // 125.7 gives 2 minutes and 5 seconds.
    double t = std::isfinite(timeLeft) && timeLeft > 0 ? timeLeft : 0.0;
    seconds = static_cast<int>(std::fmod(t, 60.0));
    minutes = static_cast<int>(std::fmod(std::trunc(t / 60.0), 60.0));
}
std::string text(int minutes, int seconds) {
    char out[32];
    std::snprintf(out, sizeof out, "%02d:%02d", minutes, seconds);
    return out;
}
}  // namespace

std::string GameTimerScript::format(float timeLeft, int& minutesOut, int& secondsOut) {
    split(timeLeft, minutesOut, secondsOut);
    return text(minutesOut, secondsOut);
}

void GameTimerScript::update() {
    // The negated test makes NaN stop here too. A timer that starts at 0 never raises isGameOver.
    if (isGameOver || !(gameTimer > 0)) return;
    gameTimer -= eng::Time::deltaTime();
    if (gameTimer <= 0) {
        gameTimer = 0;
        isGameOver = true;
    }
    split(gameTimer, minutes, seconds);
    // The initial -1 values match no real time, so the first pass formats.
    if (minutes != formattedMinutes_ || seconds != formattedSeconds_) {
        formatted_ = text(minutes, seconds);
        formattedMinutes_ = minutes;
        formattedSeconds_ = seconds;
    }
    if (timerString != formatted_) timerString = formatted_;
    if (gameTimerText) hud::showText(*gameTimerText, timerString);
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
