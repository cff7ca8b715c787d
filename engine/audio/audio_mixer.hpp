#pragma once
// The mix bus: sums every playing source, leaves headroom and limits softly, so any number of
// loud sources never clips and never flat-tops.
//
// Limiter: the bus is scaled by `headroom`, then a peak envelope (instant attack, `release`
// seconds to fall by 1/e) sets the gain. While the envelope stays at or under `knee` the signal
// passes untouched; above it the gain eases the envelope's level towards `ceiling` (a tanh
// curve), so the output's peak stays under the ceiling, and because the gain moves with the
// envelope rather than with each sample the waveform keeps its shape.
namespace eng {

// Which volume setting a source answers to besides the master volume.
enum class AudioBus { Effects, Music };

class AudioMixer {
public:
    float headroom = 0.8f;
    float knee = 0.5f;
    float ceiling = 0.98f;
    float release = 0.25f;

    // Mixes the next `frames` samples (mono, at `sampleRate`) of every playing source into `out`
    // (added to what it holds), starting at each source's play head without moving it, then
    // limits the result.
    void mix(float* out, int frames, int sampleRate);
    // The bus stage alone on `buffer`: headroom, then the limiter. Non-finite samples become 0.
    void limit(float* buffer, int frames, int sampleRate);
    // The limiter's gain after the last sample (1: not limiting).
    float gain() const;
    void reset() { envelope_ = 0; }

    // The player's volume settings, each 0..1 (out-of-range values are clamped, NaN is refused
    // and keeps the old value). A source sounds at master x its bus's volume.
    float masterVolume() const { return master_; }
    float busVolume(AudioBus bus) const { return bus == AudioBus::Music ? music_ : effects_; }
    void setMasterVolume(float v);
    void setBusVolume(AudioBus bus, float v);
    // master x the bus's volume.
    float busGain(AudioBus bus) const { return master_ * busVolume(bus); }

private:
    float envelope_ = 0;
    float master_ = 1, music_ = 1, effects_ = 1;
};

// Mixes with the process's one mixer (what a sound device calls); see AudioMixer::mix.
void mixAudio(float* out, int frames, int sampleRate);
AudioMixer& audioMixer();

}  // namespace eng
