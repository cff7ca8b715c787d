/*
 * Adds the audible sources into one mono buffer, then passes the sum through a limiter. The
 * limiter's envelope carries over between calls, so consecutive blocks of one stream should go
 * through the same mixer in order. Play heads are only read here; AudioSource::update() moves
 * them.
 */
#include "engine/audio/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.hpp"

namespace eng {

namespace {
// The limiter's output level for an envelope `e` above the knee: rises with slope 1 at the knee
// and approaches the ceiling.
float shaped(float e, float knee, float ceiling) {
    // Needs the ceiling above the knee, which the callers' clamps ensure. Knee 0.5, ceiling 0.98
    // and envelope 1 give about 0.87.
    float room = ceiling - knee;
    return knee + room * std::tanh((e - knee) / room);
}
}  // namespace

void AudioMixer::mix(float* out, int frames, int sampleRate) {
    if (!out || frames <= 0 || sampleRate <= 0) return;
    for (AudioSource* s : AudioSource::activeSources()) {
        if (!s->isPlaying()) continue;
        const auto& clip = s->playingClip();
        float vol = s->effectiveVolume();
        if (!clip || vol <= 0) continue;
        double len = clip->length();
        // Counted in seconds of clip per output frame, so the clip's own rate needs no conversion:
        // pitch 2 at 48000 Hz steps 1/24000 s.
        double step = std::fabs(s->pitch) / sampleRate;
        double t = s->time();
        for (int i = 0; i < frames; ++i, t += step) {
            if (t >= len) {
                if (!s->loop || len <= 0) break;
                t = std::fmod(t, len);
            }
            out[i] += clip->sampleAt(t) * vol;
        }
    }
    limit(out, frames, sampleRate);
}

void AudioMixer::limit(float* buffer, int frames, int sampleRate) {
    if (!buffer || frames <= 0 || sampleRate <= 0) return;
    const float k = std::clamp(knee, 0.01f, 0.99f);
    const float top = std::clamp(ceiling, k + 0.001f, 1.0f);
    // With release 0.25 at 48000 Hz the envelope falls to 1/e over 12000 samples. A factor of 0
    // makes it follow each sample directly.
    const float fall = release > 0 ? std::exp(-1.0f / (release * static_cast<float>(sampleRate))) : 0.0f;
    const float bus = std::isfinite(headroom) ? std::max(0.0f, headroom) : 1.0f;
    for (int i = 0; i < frames; ++i) {
        float x = buffer[i] * bus;
        // Has to come before the envelope, where an infinite sample would stay and silence what
        // follows.
        if (!std::isfinite(x)) x = 0;
        envelope_ = std::max(std::fabs(x), envelope_ * fall);
        if (envelope_ > k) x *= shaped(envelope_, k, top) / envelope_;
        buffer[i] = x;
    }
}

namespace {
void setVolumeSetting(float& slot, float v) {
    if (std::isnan(v)) return;
    slot = std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void AudioMixer::setMasterVolume(float v) { setVolumeSetting(master_, v); }

void AudioMixer::setBusVolume(AudioBus bus, float v) { setVolumeSetting(bus == AudioBus::Music ? music_ : effects_, v); }

// Repeats the clamps of limit(), so the reported gain matches the one applied.
float AudioMixer::gain() const {
    float k = std::clamp(knee, 0.01f, 0.99f);
    return envelope_ > k ? shaped(envelope_, k, std::clamp(ceiling, k + 0.001f, 1.0f)) / envelope_ : 1.0f;
}

AudioMixer& audioMixer() {
    static AudioMixer mixer;
    return mixer;
}

void mixAudio(float* out, int frames, int sampleRate) { audioMixer().mix(out, frames, sampleRate); }

}  // namespace eng
