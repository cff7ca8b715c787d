// Audio sources: playing while shown, one-shot ends in real time, the global volume and mute in
// what a mixer gets, and the synthesised clip library.
#include <gtest/gtest.h>

#include <cmath>

#include "ui_support.hpp"

using namespace eng;
using namespace uitest;

namespace {
struct Audio : ::testing::Test, UiFixture {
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
    EXPECT_GT(music->time(), 0.4);
    music->gameObject().setActive(false);
    EXPECT_FALSE(music->isPlaying());
    music->gameObject().setActive(true);  // shown again: from the start
    EXPECT_TRUE(music->isPlaying());
    EXPECT_EQ(music->time(), 0.0);
    // Hiding a parent hides the sound too.
    GameObject* holder = engine.createObject("Holder");
    music->gameObject().setParent(holder);
    holder->setActive(false);
    EXPECT_FALSE(music->isPlaying());

    AudioSource* manual = source("beep", false);
    manual->gameObject().setActive(true);
    EXPECT_FALSE(manual->isPlaying());
    manual->play();
    EXPECT_TRUE(manual->isPlaying());
    EXPECT_EQ(AudioSource::activeSources(), std::vector<AudioSource*>{manual});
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
        int expected = static_cast<int>(std::ceil(length / (static_cast<float>(dt) * std::fabs(c.pitch)) - 1e-6));
        frames(expected - 1, dt);
        EXPECT_TRUE(s->isPlaying());
        frames(1, dt);
        EXPECT_FALSE(s->isPlaying());
        s->gameObject().setActive(false);
    }
    Time::setTimeScale(1);

    // A looping clip goes round; pitch 0 holds it.
    AudioSource* hum = source("engine_hum", true, true);
    hum->gameObject().setActive(true);
    frames(90, dt);
    EXPECT_TRUE(hum->isPlaying());
    EXPECT_NEAR(hum->time(), 0.5, 1e-3);
    hum->pitch = 0;
    frames(10, dt);
    EXPECT_NEAR(hum->time(), 0.5, 1e-3);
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
    mixAudio(out.data(), n, clip.sampleRate());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], 0.25f * clip.samples()[static_cast<size_t>(i)], 1e-6f);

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
    mixAudio(silent.data(), n, clip.sampleRate());
    for (float v : silent) EXPECT_EQ(v, 0.0f);

    // The global volume is a class-level value: a new launch puts it back.
    AudioListener::setVolume(0);
    registry().resetStatics();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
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
        EXPECT_GT(peak, 0.5f);
        EXPECT_LE(peak, 1.0f);
        EXPECT_EQ(synthesizeClip(name)->samples(), clip->samples());
        EXPECT_EQ(clip->pcm16().size(), clip->sampleCount());
    }
    // The engine loop joins without a jump.
    auto hum = AudioClip::find("engine_hum");
    const auto& s = hum->samples();
    EXPECT_NEAR(s.front(), s.back() + (s[1] - s[0]), 0.05f);

    EXPECT_EQ(AudioClip::find("no such sound"), nullptr);
    log::Capture logs;
    AudioSource* missing = source("no such sound");
    missing->gameObject().setActive(true);
    EXPECT_FALSE(missing->isPlaying());
    EXPECT_TRUE(logs.contains("no clip named 'no such sound'"));

    AudioClip::add(std::make_shared<AudioClip>("tick", 1000, std::vector<float>(100, 0.5f)));
    AudioSource* tick = source("tick");
    tick->gameObject().setActive(true);
    EXPECT_TRUE(tick->isPlaying());
    EXPECT_DOUBLE_EQ(tick->playingClip()->length(), 0.1);
}
