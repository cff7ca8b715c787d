/*
 * Keeps each source's play state and a process-wide list of started sources for the mixer to read.
 * play() looks up the clip, rewinds and joins the list; update() moves the play head once a frame
 * and calls stop() when a one-shot ends, which leaves the list again. Disabling and destroying a
 * source also go through stop(). List entries test false once their source is gone, and such
 * entries are swept out whenever the list is changed.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/api.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/core/scene.hpp"

namespace eng {

namespace {
std::vector<Ref<AudioSource>>& playingList() {
    static std::vector<Ref<AudioSource>> list;
    return list;
}
// A source already listed keeps its place, so restarting it neither duplicates it in the mix nor
// moves it to the end.
void addPlaying(AudioSource* s) {
    auto& l = playingList();
    l.erase(std::remove_if(l.begin(), l.end(), [](const Ref<AudioSource>& r) { return !r; }), l.end());
    for (auto& r : l)
        if (r.get() == s) return;
    l.emplace_back(s);
}
void removePlaying(AudioSource* s) {
    auto& l = playingList();
    l.erase(std::remove_if(l.begin(), l.end(), [s](const Ref<AudioSource>& r) { return !r || r.get() == s; }), l.end());
}
// Callers pass their present volume as the fallback, so NaN changes nothing.
float clampVolume(float v, float fallback) {
    if (std::isnan(v)) return fallback;
    return clamp01(v);
}
}  // namespace

void AudioSource::setVolume(float v) { volume_ = clampVolume(v, volume_); }

// Every early return comes before any member changes, so a refused restart leaves the sound
// already playing as it was.
void AudioSource::play() {
    GameObject& go = gameObject();
    bool live = go.scene() && go.scene()->running() && go.activeInHierarchy() && enabled() && !life().destroyed;
    if (!live) {
        log::warn("AudioSource on '", go.path(), "' can't play: its object is inactive or it is disabled");
        return;
    }
    if (clip.empty()) return;  // nothing to play, as with an empty slot
    auto c = AudioClip::find(clip);
    if (!c) {
        log::warn("AudioSource on '", go.path(), "': no clip named '", clip, "'");
        return;
    }
    // Holding the clip itself keeps it alive if the library replaces that name. A change to `clip`
    // takes effect at the next play().
    current_ = std::move(c);
    playing_ = true;
    paused_ = false;
    time_ = 0;
    startFrame_ = Time::frameCount();
    addPlaying(this);
}

// Repeating this has no further effect, so onDisable() and onDestroy() can both call it.
void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
    current_.reset();
    removePlaying(this);
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}

void AudioSource::unPause() {
    if (playing_ && paused_) {
        paused_ = false;
        // Makes update() skip the frame of resuming, as it does after play(), so the frame time
        // from before the resume isn't counted.
        startFrame_ = Time::frameCount();
    }
}

// A time past the end becomes the clip's length; the next advancing update() then stops a one-shot
// or wraps a loop to its start. When stopped there is no upper limit, but play() rewinds to 0
// anyway.
void AudioSource::setTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (current_) seconds = std::min(seconds, current_->length());
    time_ = seconds;
}

// Volume 0.5, listener 0.8, master 1 and bus 0.5 multiply to 0.2.
float AudioSource::effectiveVolume() const {
    return mute ? 0.0f : volume_ * AudioListener::volume() * audioMixer().busGain(bus);
}

// Returns a copy, so a source may start or stop while the caller walks it. The raw pointers don't
// keep sources alive, so use them at once.
std::vector<AudioSource*> AudioSource::activeSources() {
    std::vector<AudioSource*> out;
    for (auto& r : playingList())
        if (r) out.push_back(r.get());
    return out;
}

void AudioSource::onEnable() {
    if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() { stop(); }

void AudioSource::update() {
    if (!playing_ || paused_ || !current_) return;
    if (Time::frameCount() == startFrame_) return;
    // A negative pitch plays forwards at the same speed, matching the step in AudioMixer::mix(). A
    // 0.02 s frame at pitch 1.5 moves the head 0.03 s.
    time_ += static_cast<double>(Time::unscaledDeltaTime()) * std::fabs(pitch);
    double len = current_->length();
    if (time_ < len) return;
    // The remainder keeps the overshoot, so loops stay in time: a head at 2.01 in a 2 s clip goes
    // to 0.01.
    if (loop && len > 0)
        time_ = std::fmod(time_, len);
    else
        stop();
}

void AudioListener::setVolume(float v) { volume_ = clampVolume(v, volume_); }

// The source's volume is registered through its setter so that loaded values are clamped too. The
// bus names must stay in the order of the AudioBus enumerators.
void registerAudioTypes() {
    registerType<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .property<float>("volume", [](const AudioSource& s) { return s.volume(); },
                         [](AudioSource& s, float v) { s.setVolume(v); })
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("bus", &AudioSource::bus, {"Effects", "Music"})
        .action("play", &AudioSource::play)
        .action("stop", &AudioSource::stop)
        .action("pause", &AudioSource::pause)
        .action("unPause", &AudioSource::unPause);
    registerType<AudioListener>("AudioListener").staticField("volume", &AudioListener::volume_);
}

}  // namespace eng
