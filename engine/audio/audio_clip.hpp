#pragma once
// A sound as PCM samples, and the library that finds clips by name. The built-in clips are
// synthesised in code on first use (no sound files ship; engine/audio/clip_synth.cpp lists them):
// an engine loop made to be pitched, tyre screech, road noise, impacts, glass, boost, pickups,
// UI clicks and two music loops. A mixer plays `samples()` (mono, -1..1) at `sampleRate()`.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, std::vector<float> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return rate_; }
    int channels() const { return 1; }
    const std::vector<float>& samples() const { return samples_; }
    std::size_t sampleCount() const { return samples_.size(); }
    double length() const { return rate_ > 0 ? static_cast<double>(samples_.size()) / rate_ : 0.0; }
    // Signed 16-bit PCM of the same samples (for audio devices that want integers).
    std::vector<std::int16_t> pcm16() const;
    // The sample at `seconds`, linearly interpolated; 0 outside the clip.
    float sampleAt(double seconds) const;

    // ---- library ----
    // The clip called `name`: one added with add(), else a built-in made now; nullptr if neither.
    static std::shared_ptr<const AudioClip> find(const std::string& name);
    // Adds (or replaces) a clip under its name.
    static void add(std::shared_ptr<const AudioClip> clip);
    // Names of the built-in clips.
    static const std::vector<std::string>& builtinNames();

    static constexpr int kDefaultRate = 22050;

private:
    std::string name_;
    int rate_;
    std::vector<float> samples_;
};

// Makes the built-in clip `name`; nullptr for an unknown name. Deterministic: the same name gives
// the same samples on every run.
std::shared_ptr<AudioClip> synthesizeClip(const std::string& name);
// The names synthesizeClip() knows, sorted.
std::vector<std::string> synthesizedClipNames();

}  // namespace eng
