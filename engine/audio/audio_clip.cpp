#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/core/math.hpp"

namespace eng {

AudioClip::AudioClip(std::string name, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)), rate_(sampleRate > 0 ? sampleRate : kDefaultRate), samples_(std::move(samples)) {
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
    lib.clips[clip->name()] = std::move(clip);
}

// ---------------------------------------------------------------- synthesis

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kRate = AudioClip::kDefaultRate;

struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    float next() {  // xorshift32, -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

std::vector<float> silence(double seconds) { return std::vector<float>(static_cast<size_t>(seconds * kRate), 0.0f); }

float midiHz(int note) { return 440.0f * std::pow(2.0f, (note - 69) / 12.0f); }

// A plucked or held note added into `out` at `start` seconds: a few harmonics under an
// attack/decay envelope that reaches silence by the note's end, so loops join without a click.
void addNote(std::vector<float>& out, double start, double length, float hz, float gain, int harmonics, float decay) {
    auto first = static_cast<size_t>(start * kRate);
    auto n = static_cast<size_t>(length * kRate);
    float attack = 0.01f;
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float env = std::min(1.0f, t / attack) * std::exp(-decay * t);
        float fade = 1.0f - static_cast<float>(i) / static_cast<float>(n);  // to zero at the end
        float v = 0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(kTwoPi * hz * h * t) / static_cast<float>(h * h);
        out[first + i] += gain * env * fade * v;
    }
}

void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

std::vector<float> beep() {
    auto s = silence(0.15);
    addNote(s, 0, 0.15, 880, 1, 1, 8);
    return s;
}

std::vector<float> click() {
    auto s = silence(0.04);
    Noise n(7);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        s[i] = (0.6f * n.next() + std::sin(kTwoPi * 2000 * t)) * std::exp(-120.0f * t);
    }
    return s;
}

std::vector<float> chime() {
    auto s = silence(0.5);
    addNote(s, 0, 0.5, 1318.5f, 1, 2, 7);
    addNote(s, 0.06, 0.44, 1760, 0.8f, 2, 7);
    return s;
}

std::vector<float> fanfare() {
    auto s = silence(1.6);
    const int notes[] = {72, 76, 79, 84};
    const double starts[] = {0, 0.18, 0.36, 0.54};
    const double lengths[] = {0.2, 0.2, 0.2, 1.06};
    for (int i = 0; i < 4; ++i) addNote(s, starts[i], lengths[i], midiHz(notes[i]), 1, 5, i == 3 ? 1.5f : 4.0f);
    addNote(s, 0.54, 1.06, midiHz(60), 0.5f, 4, 1.5f);
    return s;
}

// One second of engine at idle: 50 Hz with falling harmonics and a 4 Hz throb. Whole cycles of
// both fit the second, so the loop is seamless.
std::vector<float> engineHum() {
    auto s = silence(1.0);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float v = 0;
        for (int h = 1; h <= 6; ++h) v += std::sin(kTwoPi * 50.0f * h * t) / static_cast<float>(h);
        s[i] = v * (0.8f + 0.2f * std::sin(kTwoPi * 4.0f * t));
    }
    return s;
}

std::vector<float> engineStart() {
    auto s = silence(1.2);
    Noise n(11);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float hz = 18.0f + 32.0f * std::min(1.0f, t / 0.9f);  // the starter catches, the engine revs up
        phase += hz / kRate;
        float p = static_cast<float>(phase - std::floor(phase));
        float saw = 2.0f * p - 1.0f;
        float crank = t < 0.4f ? n.next() * 0.5f * (0.5f + 0.5f * std::sin(kTwoPi * 12.0f * t)) : 0.0f;
        float env = std::min(1.0f, t / 0.05f) * (t > 1.0f ? (1.2f - t) / 0.2f : 1.0f);
        s[i] = (0.7f * saw + crank) * env;
    }
    return s;
}

// A music loop of `bars` bars in 4/4: arpeggiated chords over a bass line.
std::vector<float> musicLoop(const int (*chords)[3], int bars, float bpm, int stepsPerBeat, int root) {
    double beat = 60.0 / bpm;
    double step = beat / stepsPerBeat;
    auto s = silence(bars * 4 * beat);
    for (int bar = 0; bar < bars; ++bar) {
        const int* chord = chords[bar];
        double barStart = bar * 4 * beat;
        addNote(s, barStart, 4 * beat, midiHz(root - 12 + chord[0]), 0.6f, 3, 1.0f);
        int steps = 4 * stepsPerBeat;
        for (int k = 0; k < steps; ++k) {
            int note = root + chord[k % 3] + (k % 6 >= 3 ? 12 : 0);
            addNote(s, barStart + k * step, step, midiHz(note), 0.35f, 3, 6.0f);
        }
    }
    return s;
}

std::vector<float> musicA() {
    static const int chords[4][3] = {{0, 4, 7}, {7, 11, 14}, {9, 12, 16}, {5, 9, 12}};  // I V vi IV
    return musicLoop(chords, 4, 120, 2, 60);
}

std::vector<float> musicB() {
    static const int chords[4][3] = {{0, 3, 7}, {8, 12, 15}, {3, 7, 10}, {10, 14, 17}};  // i VI III VII
    return musicLoop(chords, 4, 140, 4, 57);
}

std::vector<float> noiseBurst() {
    auto s = silence(0.6);
    Noise n(23);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        low += 0.25f * (n.next() - low);
        s[i] = low * std::exp(-6.0f * t);
    }
    return s;
}

std::vector<float> screech() {
    auto s = silence(1.0);
    Noise n(31);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float tone = std::sin(kTwoPi * 1400.0f * t + 3.0f * std::sin(kTwoPi * 7.0f * t));
        s[i] = 0.6f * tone + 0.3f * n.next();
    }
    return s;
}

std::vector<float> whoosh() {
    auto s = silence(0.8);
    Noise n(41);
    float low = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float shape = std::sin(kPi * t / 0.8f);
        float cutoff = 0.02f + 0.3f * shape;
        low += cutoff * (n.next() - low);
        s[i] = low * shape;
    }
    return s;
}

std::vector<float> glass() {
    auto s = silence(0.7);
    Noise n(53);
    const float partials[] = {2637, 3520, 4186, 5274, 6272};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float v = 0.4f * n.next() * std::exp(-40.0f * t);
        for (int p = 0; p < 5; ++p) v += std::sin(kTwoPi * partials[p] * t) * std::exp(-(5.0f + p * 2.0f) * t) * 0.3f;
        s[i] = v;
    }
    return s;
}

using Maker = std::vector<float> (*)();
const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m = {
        {"beep", beep},
        {"click", click},
        {"chime", chime},
        {"fanfare", fanfare},
        {"engine_hum", engineHum},
        {"engine_start", engineStart},
        {"music_loop_a", musicA},
        {"music_loop_b", musicB},
        {"noise_burst", noiseBurst},
        {"screech", screech},
        {"whoosh", whoosh},
        {"glass", glass},
    };
    return m;
}

}  // namespace

std::shared_ptr<AudioClip> synthesizeClip(const std::string& name) {
    auto it = makers().find(name);
    if (it == makers().end()) return nullptr;
    std::vector<float> s = it->second();
    normalize(s, 0.8f);
    return std::make_shared<AudioClip>(name, kRate, std::move(s));
}

const std::vector<std::string>& AudioClip::builtinNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (auto& [n, f] : makers()) v.push_back(n);
        return v;
    }();
    return names;
}

}  // namespace eng
