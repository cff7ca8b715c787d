/*
 * Holds cleaned mono samples, reads them at times between samples, and shares clips through one
 * process-wide map. find() makes a missing built-in clip and stores it for later calls; find() and
 * add() take the same mutex, so they can be called from different threads.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/log.hpp"

namespace eng {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), rate_(sampleRate > 0 ? sampleRate : kDefaultRate), samples_(std::move(samples)) {
    // NaN would pass through clamp, so it is silenced separately. pcm16() relies on this range: 1
    // becomes 32767 and -1 becomes -32767, with no overflow.
    for (float& s : samples_)
        if (!std::isfinite(s)) s = 0;
        else s = std::clamp(s, -1.0f, 1.0f);
}

std::vector<std::int16_t> AudioClip::pcm16() const {
    std::vector<std::int16_t> out(samples_.size());
    for (size_t i = 0; i < samples_.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::lround(samples_[i] * 32767.0f));
    return out;
}

float AudioClip::sampleAt(double seconds) const {
    // Written as a negation so that NaN is turned away too, before the cast to an index.
    if (samples_.empty() || !(seconds >= 0)) return 0;
    double pos = seconds * rate_;
    auto i = static_cast<size_t>(pos);
    if (i >= samples_.size()) return 0;
    float a = samples_[i];
    float b = i + 1 < samples_.size() ? samples_[i + 1] : 0.0f;
    float f = static_cast<float>(pos - static_cast<double>(i));
    return a + (b - a) * f;
}

namespace {
struct Library {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<const AudioClip>> clips;
};
Library& library() {
    static Library lib;
    return lib;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::find(const std::string& name) {
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    auto it = lib.clips.find(name);
    if (it != lib.clips.end()) return it->second;
    // Made while the lock is held, so two threads asking for one name can't both build it. Unknown
    // names are not stored.
    std::shared_ptr<const AudioClip> made = synthesizeClip(name);
    if (made) lib.clips[name] = made;
    return made;
}

void AudioClip::add(std::shared_ptr<const AudioClip> clip) {
    if (!clip || clip->name().empty()) {
        log::warn("Audio clip library: a clip needs a name");
        return;
    }
    Library& lib = library();
    std::lock_guard<std::mutex> lock(lib.mutex);
    // Sources already playing a replaced clip keep the old one through their own shared_ptr.
    lib.clips[clip->name()] = std::move(clip);
}

const std::vector<std::string>& AudioClip::builtinNames() {
    static const std::vector<std::string> names = synthesizedClipNames();
    return names;
}

}  // namespace eng
