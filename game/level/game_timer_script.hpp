#pragma once
// The level countdown: counts gameTimer down in game time (so a pause freezes it), shows the
// rest as "mm:ss" and raises isGameOver once at zero, for the level controllers to handle. In
// the drift scene the countdown length comes from the chosen sub-level's record.
#include <string>

#include "engine/core/api.hpp"
#include "engine/ui/text.hpp"

namespace game {

class LevelsManagement;

class GameTimerScript : public eng::Component {
public:
    eng::Ref<eng::ui::Text> gameTimerText;
    float gameTimer = 0;  // seconds left
    int seconds = 0, minutes = 0;
    std::string timerString;
    bool isGameOver = false;

    void start() override;
    void update() override;
    // "{0:00}:{1:00}": whole minutes (modulo an hour) and whole seconds of `timeLeft`.
    static std::string format(float timeLeft, int& minutes, int& seconds);
    static void registerType();

private:
    eng::Ref<LevelsManagement> levelsManagement_;
    // The text last formatted and its minutes and seconds: it changes once a second, not a frame.
    std::string formatted_;
    int formattedMinutes_ = -1, formattedSeconds_ = -1;
};

}  // namespace game
