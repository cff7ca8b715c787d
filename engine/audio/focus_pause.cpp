#include "engine/audio/focus_pause.hpp"

#include "engine/core/api.hpp"

namespace eng {

void FocusPause::setFocused(bool focused) {
    if (!Engine::currentPtr()) return;  // no game running: nothing to pause
    if (!focused) {
        if (paused_) return;
        paused_ = true;
        if (onLost) onLost();
        timeScale_ = Time::timeScale();
        Time::setTimeScale(0);
        held_.clear();
        for (AudioSource* s : AudioSource::activeSources())
            if (s->isPlaying()) {
                s->pause();
                held_.emplace_back(s);
            }
        return;
    }
    if (!paused_) return;
    paused_ = false;
    // A source destroyed meanwhile has left its Ref empty; one stopped and restarted is playing
    // and is left alone.
    for (auto& r : held_)
        if (r && r->isPaused()) r->unPause();
    held_.clear();
    if (Time::timeScale() == 0) Time::setTimeScale(timeScale_);
}

FocusPause& focusPause() {
    static FocusPause p;
    return p;
}

}  // namespace eng
