// The built-in clips, synthesised in code (no sound files ship). Every clip is deterministic
// (seeded noise) and peaks at a level chosen for the mix: music sits under the effects, and no
// single clip reaches full scale, so several together leave the limiter little to do.
//
// Loops ("engine_loop", "tyre_screech", "road_noise", "boost", the music) join seamlessly: tones
// hold whole cycles over the loop, noise is cross-faded from the loop's end into its start, and
// the music writes every note into a ring so tails that pass the end sound at the start.
//
// "engine_loop" is one engine at a middle speed (60 Hz firing, a half-order rumble below it):
// a source plays it at pitch 0.6 for idle up to about 2.3 at the limiter.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/math.hpp"

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr int kRate = AudioClip::kDefaultRate;
using Samples = std::vector<float>;

struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    float next() {  // xorshift32, -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
    float unit() { return 0.5f * (next() + 1.0f); }  // 0..1
};

// One-pole low-pass: `a` near 0 is dark, 1 lets everything through.
struct LowPass {
    float a, y = 0;
    float operator()(float x) { return y += a * (x - y); }
};

Samples silence(double seconds) { return Samples(static_cast<size_t>(seconds * kRate), 0.0f); }
size_t count(double seconds) { return static_cast<size_t>(seconds * kRate); }
float timeOf(size_t i) { return static_cast<float>(i) / kRate; }
float midiHz(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }
float decay(float t, float rate) { return std::exp(-rate * t); }

// A loop of `seconds` from a sound made `fade` seconds longer: its overhang is cross-faded into
// the start, so the end runs on into the start without a step.
Samples seamless(const Samples& longer, double seconds) {
    size_t n = count(seconds);
    Samples out(longer.begin(), longer.begin() + static_cast<std::ptrdiff_t>(n));
    size_t fade = longer.size() - n;
    for (size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        out[i] = out[i] * w + longer[n + i] * (1.0f - w);
    }
    return out;
}

void normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m <= 0) return;
    for (float& v : s) v *= peak / m;
}

// ---------------------------------------------------------------- short sounds

// A plucked or held note added into `out` at `start` seconds: a few harmonics under an
// attack/decay envelope that reaches silence by the note's end.
void addNote(Samples& out, double start, double length, float hz, float gain, int harmonics, float rate) {
    size_t first = count(start), n = count(length);
    for (size_t i = 0; i < n && first + i < out.size(); ++i) {
        float t = timeOf(i);
        float env = std::min(1.0f, t / 0.01f) * decay(t, rate) * (1.0f - static_cast<float>(i) / static_cast<float>(n));
        float v = 0;
        for (int h = 1; h <= harmonics; ++h) v += std::sin(kTwoPi * hz * static_cast<float>(h) * t) / static_cast<float>(h * h);
        out[first + i] += gain * env * v;
    }
}

// A struck bell or glass: a fundamental and inharmonic partials that die faster.
void addBell(Samples& out, double start, float hz, float gain, float rate) {
    static const float ratios[] = {1.0f, 2.76f, 5.4f};
    static const float levels[] = {1.0f, 0.45f, 0.2f};
    size_t first = count(start);
    for (size_t i = 0; first + i < out.size(); ++i) {
        float t = timeOf(i);
        float v = 0;
        for (int p = 0; p < 3; ++p) {
            float f = hz * ratios[p];
            if (f < kRate * 0.45f) v += levels[p] * std::sin(kTwoPi * f * t) * decay(t, rate * (1.0f + static_cast<float>(p)));
        }
        out[first + i] += gain * std::min(1.0f, t / 0.002f) * v;
        if (t * rate > 12.0f) break;  // below -100 dB
    }
}

Samples beep() {
    auto s = silence(0.15);
    addNote(s, 0, 0.15, 880, 1, 1, 8);
    return s;
}

// A UI click: a short bright tick over a softer body.
Samples click() {
    auto s = silence(0.05);
    Noise n(7);
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        s[i] = 0.7f * std::sin(kTwoPi * 1800 * t) * decay(t, 90) + 0.4f * std::sin(kTwoPi * 900 * t) * decay(t, 60) +
               0.3f * n.next() * decay(t, 300);
    }
    return s;
}

Samples chime() {
    auto s = silence(0.5);
    addNote(s, 0, 0.5, 1318.5f, 1, 2, 7);
    addNote(s, 0.06, 0.44, 1760, 0.8f, 2, 7);
    return s;
}

// Level complete: a rising brass-like arpeggio over a low root, closed by a cymbal.
Samples fanfare() {
    auto s = silence(1.8);
    const int notes[] = {72, 76, 79, 84};
    const double starts[] = {0, 0.16, 0.32, 0.5};
    const double lengths[] = {0.2, 0.2, 0.22, 1.3};
    for (int i = 0; i < 4; ++i) addNote(s, starts[i], lengths[i], midiHz(notes[i]), 1, 7, i == 3 ? 1.4f : 4.0f);
    addNote(s, 0.5, 1.3, midiHz(60), 0.5f, 5, 1.4f);
    addNote(s, 0.5, 1.3, midiHz(67), 0.35f, 4, 1.4f);
    Noise n(61);
    LowPass lp{0.5f};
    size_t hit = count(0.5);
    for (size_t i = hit; i < s.size(); ++i) {
        float w = n.next();
        s[i] += 0.25f * (w - lp(w)) * decay(timeOf(i - hit), 3.5f);
    }
    return s;
}

// The starter whirrs, the engine catches, flares and settles to idle.
Samples engineStart() {
    auto s = silence(1.4);
    Noise n(11);
    LowPass lp{0.2f};
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float starter = 0;
        if (t < 0.6f) {
            float pulse = 0.5f + 0.5f * std::sin(kTwoPi * 11.0f * t);
            starter = (0.5f * lp(n.next()) * 3.0f + 0.3f * std::sin(kTwoPi * 140.0f * t)) * pulse * pulse;
        }
        float hz = t < 0.55f ? 0.0f : t < 0.85f ? 25.0f + 45.0f * (t - 0.55f) / 0.3f : 70.0f - 25.0f * std::min(1.0f, (t - 0.85f) / 0.35f);
        phase += hz / kRate;
        float run = 0;
        if (hz > 0) {
            float p = kTwoPi * static_cast<float>(phase - std::floor(phase));
            for (int h = 1; h <= 8; ++h) run += std::sin(p * static_cast<float>(h)) / std::pow(static_cast<float>(h), 0.8f);
            run *= std::min(1.0f, (t - 0.55f) / 0.05f) * 0.35f;
        }
        float out = t > 1.2f ? (1.4f - t) / 0.2f : 1.0f;
        s[i] = (starter + run) * out;
    }
    return s;
}

// A light knock: a dull thud and a short panel rattle.
Samples impactLight() {
    auto s = silence(0.3);
    Noise n(71);
    LowPass lp{0.25f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float thud = std::sin(kTwoPi * (95.0f * t + 60.0f * (1.0f - decay(t, 30)) / 30.0f)) * decay(t, 22);
        s[i] = thud + 0.6f * lp(n.next()) * 2.0f * decay(t, 45) + 0.2f * std::sin(kTwoPi * 420 * t) * decay(t, 30);
    }
    return s;
}

// A heavy crunch: a low boom, crackling crumpling metal and panels ringing out.
Samples impactHeavy() {
    auto s = silence(1.1);
    Noise n(73);
    LowPass lp{0.3f};
    const float partials[] = {233, 367, 541, 797, 1187};
    float crackle = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        if (i % 260 == 0) crackle = std::pow(n.unit(), 3.0f);  // a new crumple every 12 ms
        float boom = std::sin(kTwoPi * (38.0f * t + 32.0f * (1.0f - decay(t, 8)) / 8.0f)) * decay(t, 5);
        float crunch = lp(n.next()) * 2.5f * (0.3f + crackle) * decay(t, 4);
        float metal = 0;
        for (int p = 0; p < 5; ++p) metal += std::sin(kTwoPi * partials[p] * t) * decay(t, 6.0f + 1.5f * static_cast<float>(p));
        s[i] = 0.9f * boom + 0.8f * crunch + 0.12f * metal + 0.7f * n.next() * decay(t, 60);
    }
    return s;
}

// Breaking glass: a crack, then shards tinkling down, most of them early.
Samples glassBreak() {
    auto s = silence(0.9);
    Noise n(53);
    LowPass lp{0.6f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float w = n.next();
        s[i] = 0.8f * w * decay(t, 50) + 0.15f * (w - lp(w)) * decay(t, 8);
    }
    for (int shard = 0; shard < 40; ++shard) {
        float r = n.unit();
        float at = 0.6f * r * r;
        float hz = 2500.0f + 5500.0f * n.unit();
        float gain = 0.35f * (1.0f - at / 0.7f) * (0.4f + 0.6f * n.unit());
        addBell(s, at, hz, gain, 25.0f + 35.0f * n.unit());
    }
    return s;
}

// A diamond: three bright bells climbing an octave and a fifth.
Samples pickupDiamond() {
    auto s = silence(0.6);
    const int notes[] = {88, 95, 100};
    for (int i = 0; i < 3; ++i) addBell(s, 0.06 * i, midiHz(notes[i]), 1.0f - 0.15f * static_cast<float>(i), 9.0f);
    return s;
}

// A ring: a rising whoosh through it and a two-tone ding.
Samples pickupRing() {
    auto s = silence(0.5);
    Noise n(83);
    LowPass lo{0.05f}, hi{0.05f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float shape = t < 0.25f ? std::sin(kPi * t / 0.25f) : 0.0f;
        lo.a = 0.05f + 0.4f * t / 0.25f;
        float w = n.next();
        float band = lo(w) - hi(w);
        s[i] = 0.9f * band * shape;
    }
    addBell(s, 0.05, midiHz(81), 0.55f, 8.0f);
    addBell(s, 0.12, midiHz(88), 0.6f, 7.0f);
    return s;
}

// Cash: a till's ka-ching and a jingle of coins.
Samples pickupCash() {
    auto s = silence(0.6);
    Noise n(89);
    for (size_t i = 0; i < count(0.012); ++i) s[i] += 0.7f * n.next() * decay(timeOf(i), 250);
    addBell(s, 0.04, 2093.0f, 0.6f, 6.0f);
    addBell(s, 0.04, 2637.0f, 0.5f, 6.0f);
    for (int coin = 0; coin < 7; ++coin) addBell(s, 0.06 + 0.3 * n.unit(), 3000.0f + 2200.0f * n.unit(), 0.2f, 30.0f);
    return s;
}

// ---------------------------------------------------------------- loops

Samples engineLoop() {
    const double loop = 0.5, fade = 0.05;
    const float f0 = 60.0f;  // 30 firing cycles and 15 half-order cycles in the loop
    auto s = silence(loop + fade);
    Noise n(13);
    LowPass lp{0.3f};
    float phases[16];
    for (float& p : phases) p = kTwoPi * n.unit();
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float tone = 0;
        for (int h = 1; h <= 14; ++h) {
            float fh = static_cast<float>(h);
            float growl = 1.0f + 0.8f * std::exp(-(fh - 5.0f) * (fh - 5.0f) / 4.0f);  // the exhaust's bark
            tone += std::sin(kTwoPi * f0 * fh * t + phases[h]) * growl / std::pow(fh, 0.7f);
        }
        float fire = std::pow(0.5f - 0.5f * std::cos(kTwoPi * f0 * t), 3.0f);
        float sub = 0.6f * std::sin(kTwoPi * f0 * 0.5f * t + phases[0]);
        s[i] = tone * (0.65f + 0.35f * fire) + sub + 1.2f * lp(n.next()) * fire;
    }
    return seamless(s, loop);
}

// Rubber squealing on asphalt: a wavering tone and its harmonics, roughened by noise.
Samples tyreScreech() {
    const double loop = 1.0, fade = 0.1;
    auto s = silence(loop + fade);
    Noise n(31);
    LowPass rough{0.01f}, band{0.4f}, low{0.04f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float wobble = (40.0f / 3.0f) * std::sin(kTwoPi * 3.0f * t);  // +-40 Hz at 3 Hz, whole cycles
        float p = kTwoPi * 1050.0f * t + wobble;
        float tone = std::sin(p) + 0.3f * std::sin(2.0f * p) + 0.25f * std::sin(kTwoPi * 1630.0f * t + 0.5f * wobble);
        float w = n.next();
        float grain = 0.6f + 3.0f * std::fabs(rough(w));
        s[i] = tone * std::min(grain, 1.4f) + 0.5f * (band(w) - low(w));
    }
    return seamless(s, loop);
}

// Tyres rolling on the road: a low rumble with a little hiss.
Samples roadNoise() {
    const double loop = 1.0, fade = 0.1;
    auto s = silence(loop + fade);
    Noise n(37);
    LowPass rumble{0.03f}, hiss{0.25f}, hissLow{0.06f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float w = n.next();
        s[i] = 3.0f * rumble(w) + 0.3f * (hiss(w) - hissLow(w)) + 0.1f * std::sin(kTwoPi * 90.0f * t);
    }
    return seamless(s, loop);
}

// A boost: a jet's roar and hiss with a flutter and a faint whistle.
Samples boost() {
    const double loop = 1.0, fade = 0.1;
    auto s = silence(loop + fade);
    Noise n(41);
    LowPass roar{0.12f}, hiss{0.7f}, hissLow{0.3f};
    for (size_t i = 0; i < s.size(); ++i) {
        float t = timeOf(i);
        float w = n.next();
        float flutter = 0.85f + 0.15f * std::sin(kTwoPi * 23.0f * t);
        s[i] = (1.6f * roar(w) + 0.4f * (hiss(w) - hissLow(w))) * flutter + 0.06f * std::sin(kTwoPi * 880.0f * t);
    }
    return seamless(s, loop);
}

// ---------------------------------------------------------------- music

// A loop of whole bars. Notes are written into a ring, so a tail that runs past the loop's end
// sounds at its start and the loop joins without a seam.
struct Song {
    double beat;  // seconds
    Samples out;
    Noise noise{97};
    Song(float bpm, int bars) : beat(60.0 / bpm), out(count(bars * 4 * 60.0 / bpm), 0.0f) {}

    template <class Voice>
    void add(double atBeat, double seconds, float gain, Voice voice) {
        size_t first = count(atBeat * beat), n = count(seconds);
        for (size_t i = 0; i < n; ++i) out[(first + i) % out.size()] += gain * voice(timeOf(i));
    }
    // Attack, hold for `beats`, release: 0..1.
    static float envelope(float t, float attack, float hold, float release) {
        if (t < attack) return t / attack;
        if (t < hold) return 1.0f;
        return std::max(0.0f, 1.0f - (t - hold) / release);
    }

    // Bass: a round pluck whose brightness closes as it sounds.
    void bass(double at, double beats, int note, float gain) {
        float hz = midiHz(note), hold = static_cast<float>(beats * beat);
        add(at, hold + 0.06, gain, [=](float t) {
            float v = 0;
            for (int h = 1; h <= 8; ++h) {
                float fh = static_cast<float>(h);
                v += std::sin(kTwoPi * hz * fh * t) / fh * decay(t, (fh - 1.0f) * 5.0f);
            }
            return v * envelope(t, 0.004f, hold, 0.06f) * (0.7f + 0.3f * decay(t, 4));
        });
    }
    // Pad: two soft voices a little apart, slow to swell.
    void pad(double at, double beats, int note, float gain) {
        float hz = midiHz(note), hold = static_cast<float>(beats * beat);
        add(at, hold + 0.3, gain, [=](float t) {
            float v = 0;
            for (int h = 1; h <= 4; ++h) {
                float fh = static_cast<float>(h);
                v += (std::sin(kTwoPi * hz * 1.003f * fh * t) + std::sin(kTwoPi * hz * 0.997f * fh * t)) / (fh * fh);
            }
            return 0.5f * v * envelope(t, 0.15f, hold, 0.3f);
        });
    }
    // Pluck: a short bright arpeggio note.
    void pluck(double at, int note, float gain) {
        float hz = midiHz(note);
        add(at, 0.4, gain, [=](float t) {
            float v = 0;
            for (int h = 1; h <= 5; ++h) v += std::sin(kTwoPi * hz * static_cast<float>(h) * t) / static_cast<float>(h * h);
            return v * std::min(1.0f, t / 0.003f) * decay(t, 9) * (1.0f - t / 0.4f);
        });
    }
    // Lead: a hollow square-ish voice with a delayed vibrato.
    void lead(double at, double beats, int note, float gain) {
        float hz = midiHz(note), hold = static_cast<float>(beats * beat);
        add(at, hold + 0.08, gain, [=](float t) {
            float vib = t > 0.15f ? 0.004f * std::sin(kTwoPi * 5.5f * t) : 0.0f;
            float p = kTwoPi * hz * t * (1.0f + vib);
            float v = std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5 + std::sin(7 * p) / 7 + 0.2f * std::sin(2 * p);
            return v * envelope(t, 0.01f, hold, 0.08f) * (0.6f + 0.4f * decay(t, 3));
        });
    }
    void kick(double at, float gain) {
        add(at, 0.4, gain, [](float t) {
            return std::sin(kTwoPi * (45.0f * t + 110.0f * (1.0f - decay(t, 25)) / 25.0f)) * decay(t, 7) * (1.0f - t / 0.4f);
        });
    }
    void snare(double at, float gain) {
        LowPass lp{0.35f};
        Noise* n = &noise;
        add(at, 0.25, gain, [=](float t) mutable {
            float w = n->next();
            return (0.8f * (w - lp(w)) * decay(t, 18) + 0.5f * std::sin(kTwoPi * 190.0f * t) * decay(t, 25)) * (1.0f - t / 0.25f);
        });
    }
    void hat(double at, float gain) {
        LowPass lp{0.5f};
        Noise* n = &noise;
        add(at, 0.06, gain, [=](float t) mutable {
            float w = n->next();
            return (w - lp(w)) * decay(t, 60) * (1.0f - t / 0.06f);
        });
    }
};

struct Phrase {
    double at, beats;
    int note;
};

// The menus: a calm major loop (I iii IV V I vi IV V), the tune entering in its second half.
Samples musicA() {
    Song g(96, 8);
    static const int chords[8][3] = {{60, 64, 67}, {59, 64, 67}, {60, 65, 69}, {59, 62, 67},
                                     {60, 64, 67}, {60, 64, 69}, {60, 65, 69}, {59, 62, 67}};
    static const int roots[8] = {36, 40, 41, 43, 36, 45, 41, 43};
    for (int bar = 0; bar < 8; ++bar) {
        double b = bar * 4.0;
        for (int k = 0; k < 3; ++k) g.pad(b, 3.9, chords[bar][k], 0.12f);
        g.bass(b, 1.4, roots[bar], 0.5f);
        g.bass(b + 1.5, 0.4, roots[bar], 0.3f);
        g.bass(b + 2, 1.9, roots[bar] + 7, 0.4f);
        for (int k = 0; k < 8; ++k) g.pluck(b + 0.5 * k, chords[bar][k % 3] + (k >= 4 ? 12 : 0), 0.12f);
        g.kick(b, 0.6f);
        g.kick(b + 2, 0.5f);
        g.snare(b + 1, 0.25f);
        g.snare(b + 3, 0.25f);
        for (int k = 0; k < 8; ++k) g.hat(b + 0.5 * k, k % 2 ? 0.08f : 0.12f);
    }
    static const Phrase tune[] = {{16, 1.5, 76}, {17.5, 0.5, 74}, {18, 2, 72}, {20, 1, 71}, {21, 1, 72}, {22, 2, 74},
                                  {24, 1.5, 77}, {25.5, 0.5, 76}, {26, 2, 74}, {28, 1, 71}, {29, 1, 74}, {30, 2, 79}};
    for (const Phrase& p : tune) g.lead(p.at, p.beats - 0.1, p.note, 0.2f);
    return std::move(g.out);
}

// Driving: a minor loop at 128 beats a minute (i VI III VII i VI III V), four on the floor,
// eighth-note bass and a riff answered every two bars.
Samples musicB() {
    Song g(128, 8);
    static const int chords[8][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62},
                                     {57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {56, 59, 64}};
    static const int roots[8] = {33, 29, 36, 31, 33, 29, 36, 28};
    for (int bar = 0; bar < 8; ++bar) {
        double b = bar * 4.0;
        for (int k = 0; k < 3; ++k) g.pad(b, 3.9, chords[bar][k] + 12, 0.08f);
        for (int k = 0; k < 8; ++k) g.bass(b + 0.5 * k, 0.4, roots[bar] + (k % 4 == 3 ? 12 : 0), k % 2 ? 0.35f : 0.5f);
        for (int k = 0; k < 4; ++k) g.kick(b + k, 0.7f);
        g.snare(b + 1, 0.4f);
        g.snare(b + 3, 0.4f);
        if (bar % 2 == 1) g.snare(b + 3.75, 0.2f);
        for (int k = 0; k < 16; ++k) g.hat(b + 0.25 * k, k % 4 == 2 ? 0.16f : 0.07f);
    }
    static const Phrase call[] = {{0, 0.5, 76}, {0.5, 0.5, 74}, {1, 1, 72}, {2, 0.5, 69}, {2.5, 0.5, 72}, {3, 1, 74},
                                  {4, 0.5, 76}, {4.5, 0.5, 79}, {5, 1.5, 76}, {6.5, 0.5, 74}, {7, 1, 72}};
    static const Phrase answer[] = {{0, 0.5, 79}, {0.5, 0.5, 76}, {1, 1, 72}, {2, 1, 74}, {3, 0.5, 76}, {3.5, 0.5, 74},
                                    {4, 1.5, 71}, {5.5, 0.5, 72}, {6, 2, 71}};
    for (int half = 0; half < 2; ++half) {
        double b = 16.0 * half;
        for (const Phrase& p : call) g.lead(b + p.at, p.beats * 0.85, p.note, 0.16f);
        for (const Phrase& p : answer) g.lead(b + 8 + p.at, p.beats * 0.85, half == 1 && p.note == 71 && p.at > 5 ? 68 : p.note, 0.16f);
    }
    return std::move(g.out);
}

// ---------------------------------------------------------------- the table

struct Maker {
    Samples (*make)();
    float peak;  // the clip's level in the mix
};

const std::map<std::string, Maker>& makers() {
    static const std::map<std::string, Maker> m = {
        {"beep", {beep, 0.5f}},
        {"click", {click, 0.45f}},
        {"chime", {chime, 0.6f}},
        {"fanfare", {fanfare, 0.65f}},
        {"engine_start", {engineStart, 0.7f}},
        {"engine_loop", {engineLoop, 0.6f}},
        {"tyre_screech", {tyreScreech, 0.5f}},
        {"road_noise", {roadNoise, 0.5f}},
        {"boost", {boost, 0.55f}},
        {"impact_light", {impactLight, 0.6f}},
        {"impact_heavy", {impactHeavy, 0.8f}},
        {"glass_break", {glassBreak, 0.6f}},
        {"pickup_diamond", {pickupDiamond, 0.55f}},
        {"pickup_ring", {pickupRing, 0.55f}},
        {"pickup_cash", {pickupCash, 0.55f}},
        {"music_loop_a", {musicA, 0.45f}},
        {"music_loop_b", {musicB, 0.45f}},
    };
    return m;
}

}  // namespace

std::shared_ptr<AudioClip> synthesizeClip(const std::string& name) {
    auto it = makers().find(name);
    if (it == makers().end()) return nullptr;
    Samples s = it->second.make();
    normalize(s, it->second.peak);
    return std::make_shared<AudioClip>(name, kRate, std::move(s));
}

std::vector<std::string> synthesizedClipNames() {
    std::vector<std::string> v;
    for (const auto& entry : makers()) v.push_back(entry.first);
    return v;
}

}  // namespace eng
