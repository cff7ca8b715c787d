// Audio sources: playing while shown, one-shot ends in real time, the global volume and mute in
// what a mixer gets, and the synthesised clip library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui_support.hpp"

using namespace eng;
using namespace uitest;

namespace {
struct Audio : ::testing::Test, UiFixture {
    // The object is hidden before the component goes on, so the clip and flags are in place before
    // it is first shown. The caller decides when that happens by calling setActive(true).
    AudioSource* source(const std::string& clip, bool playOnAwake = true, bool loop = false) {
        GameObject* o = engine.createObject("Sound");
        o->setActive(false);
        auto* s = o->addComponent<AudioSource>();
        s->clip = clip;
        s->playOnAwake = playOnAwake;
        s->loop = loop;
        return s;
    }
};
}  // namespace

TEST_F(Audio, APlayOnAwakeSourcePlaysWhileItsObjectIsShown) {
    AudioSource* music = source("music_loop_a", true, true);
    EXPECT_FALSE(music->isPlaying());
    music->gameObject().setActive(true);
    EXPECT_TRUE(music->isPlaying());
    frames(30);
    // 30 frames are about 0.5 s. The bound is loose because only steady progress matters here.
    EXPECT_GT(music->time(), 0.4);
    music->gameObject().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    music->gameObject().setActive(true);  // shown again: from the start
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->time(), 0.0);
    // Hiding a parent hides the sound too.
    GameObject* holder = engine.createObject("Holder");
    music->gameObject().setParent(holder);
    // The sound's own object stays active. Only its parent is hidden, and that is enough to stop
    // it.
    holder->setActive(false);
    EXPECT_FALSE(music->isPlaying());

    AudioSource* manual = source("beep", false);
    manual->gameObject().setActive(true);
    EXPECT_FALSE(manual->isPlaying());
    manual->play();
    EXPECT_TRUE(manual->isPlaying());
    // The list holds just this source: the music left it when its parent was hidden.
    EXPECT_EQ(AudioSource::activeSources(), std::vector<AudioSource*>{manual});
    // Disabling the component stops the sound as hiding the object does, and takes it off the
    // active list.
    manual->setEnabled(false);
    EXPECT_FALSE(manual->isPlaying());
    EXPECT_TRUE(AudioSource::activeSources().empty());

    log::Capture logs;
    manual->play();  // disabled: refused
    EXPECT_FALSE(manual->isPlaying());
    EXPECT_TRUE(logs.contains("can't play"));
}

TEST_F(Audio, AOneShotClipEndsAfterItsLengthInRealTime) {
    const double dt = 1.0 / 60.0;
    struct Case {
        float timeScale, pitch;
    } cases[] = {{1, 1}, {0, 1}, {0.5f, 1}, {1, 2}, {1, 0.5f}, {1, -1}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "time scale " << c.timeScale << ", pitch " << c.pitch);
        Time::setTimeScale(c.timeScale);
        AudioSource* s = source("beep", false);
        s->pitch = c.pitch;
        s->gameObject().setActive(true);
        s->play();
        double length = s->playingClip()->length();
        // The number of frames the clip needs, rounded up. A 0.1 s clip takes 6 frames at pitch 1
        // and 3 at pitch 2. The small subtraction keeps rounding error from adding a frame when
        // the division comes out whole.
        int expected = static_cast<int>(std::ceil(length / (static_cast<float>(dt) * std::fabs(c.pitch)) - 1e-6));
        // One frame short it must still play, and the next frame must end it, which pins the end
        // to a single frame.
        frames(expected - 1, dt);
        EXPECT_TRUE(s->isPlaying());
        frames(1, dt);
        EXPECT_FALSE(s->isPlaying());
        s->gameObject().setActive(false);
    }
    Time::setTimeScale(1);

    // A looping clip goes round; pitch 0 holds it.
    AudioSource* hum = source("engine_loop", true, true);
    hum->gameObject().setActive(true);
    frames(80, dt);  // 1.33 s round a 0.5 s loop
    EXPECT_TRUE(hum->isPlaying());
    // 80 frames are 1.333 s. Two whole rounds of 0.5 s leave 0.333 s.
    EXPECT_NEAR(hum->time(), 1.0 / 3.0, 1e-3);
    hum->pitch = 0;
    frames(10, dt);
    EXPECT_NEAR(hum->time(), 1.0 / 3.0, 1e-3);
    // Paused counts as not playing but is told apart from stopped, so unPause() can carry on.
    hum->pause();
    EXPECT_FALSE(hum->isPlaying());
    EXPECT_TRUE(hum->isPaused());
    hum->unPause();
    EXPECT_TRUE(hum->isPlaying());
}

TEST_F(Audio, TheMixerGetsVolumeTimesGlobalVolumeOrSilence) {
    AudioSource* a = source("beep");
    a->gameObject().setActive(true);
    a->setVolume(0.5f);
    AudioListener::setVolume(0.5f);
    EXPECT_FLOAT_EQ(a->effectiveVolume(), 0.25f);
    const auto& clip = *a->playingClip();
    const int n = 200;
    std::vector<float> out(n, 0.0f);
    AudioMixer mixer;
    // Mixing at the clip's own rate makes each output sample match one clip sample. No frame has
    // run, so the source is still at its start.
    mixer.mix(out.data(), n, clip.sampleRate());
    // What a clip sample is multiplied by on its way out: 0.5 * 0.5 from the two volumes, then the
    // mixer's headroom.
    const float bus = 0.25f * mixer.headroom;
    for (int i = 0; i < n; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], bus * clip.samples()[static_cast<size_t>(i)], 1e-6f);

    struct Case {
        float volume, global;
        bool mute;
        float effective;
    } cases[] = {{1, 1, false, 1}, {2, 1, false, 1}, {-1, 1, false, 0}, {1, 0, false, 0}, {1, 1, true, 0}, {0.8f, 3, false, 0.8f}};
    for (auto& c : cases) {
        a->setVolume(c.volume);
        AudioListener::setVolume(c.global);
        a->mute = c.mute;
        EXPECT_FLOAT_EQ(a->effectiveVolume(), c.effective);
    }
    a->mute = true;
    std::vector<float> silent(n, 0.0f);
    // Muted output must be exactly zero, so this compares without a tolerance.
    mixAudio(silent.data(), n, clip.sampleRate());
    for (float v : silent) EXPECT_EQ(v, 0.0f);

    // The global volume is a class-level value: a new launch puts it back.
    AudioListener::setVolume(0);
    registry().resetStatics();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    // Setting the field by name is held to the same range as setVolume(), so 4 becomes 1.
    ASSERT_TRUE(setField(*a, "volume", Value(4.0f)));
    EXPECT_EQ(a->volume(), 1.0f);
}

TEST_F(Audio, BuiltInClipsAreMadeInCodeAndAreTheSameEveryTime) {
    ASSERT_FALSE(AudioClip::builtinNames().empty());
    for (const std::string& name : AudioClip::builtinNames()) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::find(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_GT(clip->length(), 0.02);
        float peak = 0;
        for (float s : clip->samples()) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.4f);
        EXPECT_LE(peak, 0.8f);  // headroom for the mix
        // Makes the clip afresh and compares sample by sample. A synthesiser that drew on unseeded
        // random numbers would fail here.
        EXPECT_EQ(synthesizeClip(name)->samples(), clip->samples());
        EXPECT_EQ(clip->pcm16().size(), clip->sampleCount());
    }
    // Loops join without a jump: the step from the last sample to the first is no bigger than
    // the clip's ordinary steps.
    for (const char* name : {"engine_loop", "tyre_screech", "road_noise", "boost", "music_loop_a", "music_loop_b"}) {
        SCOPED_TRACE(name);
        const auto& s = AudioClip::find(name)->samples();
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
        std::sort(steps.begin(), steps.end());
        // With the steps sorted, this index is the 99th percentile: for 1000 samples there are 999
        // steps and it picks number 990. Using the largest step instead would let one odd jump
        // inside the clip excuse a bad join.
        EXPECT_LE(std::fabs(s.front() - s.back()), steps[steps.size() * 99 / 100]);
    }

    EXPECT_EQ(AudioClip::find("no such sound"), nullptr);
    log::Capture logs;
    AudioSource* missing = source("no such sound");
    missing->gameObject().setActive(true);
    EXPECT_FALSE(missing->isPlaying());
    EXPECT_TRUE(logs.contains("no clip named 'no such sound'"));

    // 100 samples at 1000 per second last 0.1 s. Once added, the clip is found by name like a
    // built-in one.
    AudioClip::add(std::make_shared<AudioClip>("tick", 1000, std::vector<float>(100, 0.5f)));
    AudioSource* tick = source("tick");
    tick->gameObject().setActive(true);
    EXPECT_TRUE(tick->isPlaying());
    EXPECT_DOUBLE_EQ(tick->playingClip()->length(), 0.1);
}

namespace {
// A full-scale sine of `hz` as a clip.
std::shared_ptr<AudioClip> sine(const std::string& name, float hz, float peak) {
    // One second of samples, so a whole number of hertz fits whole cycles and the clip loops
    // without a jump. At 441 Hz a cycle is exactly 50 samples.
    std::vector<float> s(22050);
    for (size_t i = 0; i < s.size(); ++i) s[i] = peak * std::sin(6.2831853f * hz * static_cast<float>(i) / 22050.0f);
    return std::make_shared<AudioClip>(name, 22050, std::move(s));
}
}  // namespace

TEST_F(Audio, TheMixerLimitsManyLoudSourcesWithoutClippingOrFlatTopsAndPassesQuietOnesUnchanged) {
    AudioClip::add(sine("sine 441", 441, 1.0f));
    struct Case {
        int sources;
        float volume;
        bool limited;
    } cases[] = {{1, 0.3f, false}, {1, 1, true}, {4, 1, true}, {24, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sources << " sources at " << c.volume);
        std::vector<AudioSource*> made;
        for (int k = 0; k < c.sources; ++k) {
            made.push_back(source("sine 441", true, true));
            made.back()->setVolume(c.volume);
            made.back()->gameObject().setActive(true);
        }
        // A fresh mixer for each case, because the limiter's gain carries over from block to block
        // and would leak into the next case.
        AudioMixer mixer;
        const int n = 22050;
        std::vector<float> out(n, 0.0f);
        for (int at = 0; at < n; at += 367) {  // a frame at a time, as the device mixes
            // No frames run here, so the sources are moved on by hand to where each block starts.
            // 60 blocks of 367 cover 22020 samples and the last takes the remaining 30.
            for (AudioSource* s : made) s->setTime(at / 22050.0);
            mixer.mix(out.data() + at, std::min(367, n - at), 22050);
        }
        // The sources play the same sine in step, so their peaks add up: 24 at full volume reach
        // 24 times the headroom before limiting.
        const float input = static_cast<float>(c.sources) * c.volume * mixer.headroom;
        float peak = 0;
        for (float v : out) peak = std::max(peak, std::fabs(v));
        EXPECT_LT(peak, 1.0f);
        if (!c.limited) {
            EXPECT_NEAR(peak, input, 1e-3f);
            const auto& clip = AudioClip::find("sine 441")->samples();
            for (int i = 0; i < n; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], input * clip[static_cast<size_t>(i)], 1e-6f);
        } else {
            // Limiting holds the peak under 1 but does not press it down to the knee itself.
            EXPECT_GT(peak, mixer.knee);
            // Once the gain has settled the output is the same sine scaled down: not squared off.
            float g = out[22050 / 2 + 12] / std::sin(6.2831853f * 441 * static_cast<float>(22050 / 2 + 12) / 22050.0f);
            // The gain was read at sample 11037, 37 samples into a 50-sample cycle. The sine is
            // about -0.998 there, so the division is not thrown off by a value near zero.
            float worst = 0;
            int nearPeak = 0;
            // Only the second half is checked, after the gain has settled.
            for (int i = n / 2; i < n; ++i) {
                float want = g * std::sin(6.2831853f * 441 * static_cast<float>(i) / 22050.0f);
                worst = std::max(worst, std::fabs(out[static_cast<size_t>(i)] - want));
                if (std::fabs(out[static_cast<size_t>(i)]) > 0.99f * peak) ++nearPeak;
            }
            EXPECT_LT(worst, 0.03f * peak);
            // A clean sine has 4 of its 50 samples per cycle within 1% of the peak, which is 8%,
            // so the 10% limit leaves little room for flattening.
            EXPECT_LT(nearPeak, (n / 2) / 10);  // a flat-topped wave would sit at its peak most of the time
        }
        // Hidden sources leave the mix, so the next case starts with only its own.
        for (AudioSource* s : made) s->gameObject().setActive(false);
    }
    // Garbage on the bus is silenced, never passed on.
    AudioMixer mixer;
    float junk[3] = {std::nanf(""), INFINITY, 0.1f};
    mixer.limit(junk, 3, 22050);
    EXPECT_EQ(junk[0], 0.0f);
    EXPECT_EQ(junk[1], 0.0f);
    // The good sample after the bad ones gets the plain headroom, so neither NaN nor infinity
    // stays behind in the limiter's gain.
    EXPECT_FLOAT_EQ(junk[2], 0.1f * mixer.headroom);
}

TEST_F(Audio, AGameMixOfEveryLoopAndHitStaysUnderFullScale) {
    const char* clips[] = {"music_loop_b", "engine_loop", "tyre_screech", "road_noise", "boost", "impact_heavy", "glass_break", "pickup_cash"};
    for (const char* name : clips) {
        // Hits are looped too, so they sound on through the whole second along with the real
        // loops.
        AudioSource* s = source(name, true, true);
        s->gameObject().setActive(true);
    }
    std::vector<float> out(22050, 0.0f);
    mixAudio(out.data(), static_cast<int>(out.size()), 22050);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    // The lower bound catches a limiter that stays under full scale by squashing the mix.
    EXPECT_GT(peak, 0.5f);
    EXPECT_LT(peak, 1.0f);
}
