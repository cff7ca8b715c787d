#pragma once
// Pauses the game while its window is not in focus: game time stops (time scale 0) and every
// sound that is playing pauses, so a player who switches away finds the game where they left it
// and hears nothing meanwhile. On return the sounds it paused play on and the time scale goes
// back to what it was, unless someone else changed it while the window was away (a pause panel
// that set its own value keeps it). A game that was already paused stays paused.
#include <functional>
#include <vector>

#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"

namespace eng {

class FocusPause {
public:
    // Runs first when focus goes (a game's own pause, such as showing its pause panel; what it
    // sets the time scale to is what the return restores).
    std::function<void()> onLost;

    void setFocused(bool focused);
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
    float timeScale_ = 1;
    std::vector<Ref<AudioSource>> held_;
};

// The program's one instance (what the window's focus events drive).
FocusPause& focusPause();

}  // namespace eng
