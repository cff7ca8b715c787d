// What the mixer costs: one second of audio (in frame-sized blocks, as the sound device asks for
// it) with a driving game's sources playing: music, a player car's four loops and its crash and
// glass, and the engines of traffic cars. Reported per second of audio.
#include <benchmark/benchmark.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/api.hpp"

namespace {

using namespace eng;

void mixOneSecond(benchmark::State& state) {
    registerAudioTypes();
    Engine engine;
    const char* clips[] = {"music_loop_b", "engine_loop", "tyre_screech", "road_noise", "boost", "impact_heavy", "glass_break"};
    std::vector<AudioSource*> sources;
    auto add = [&](const char* clip, float pitch) {
        GameObject* o = engine.createObject(clip);
        o->setActive(false);
        auto* s = o->addComponent<AudioSource>();
        s->clip = clip;
        s->loop = true;
        s->pitch = pitch;
        s->setVolume(0.5f);
        o->setActive(true);
        sources.push_back(s);
    };
    for (const char* c : clips) add(c, 1.3f);
    for (int i = 0; i < state.range(0); ++i) add("engine_loop", 0.7f + 0.1f * static_cast<float>(i));
    const int rate = 22050, block = rate / 60;
    std::vector<float> out(static_cast<size_t>(block));
    for (auto _ : state) {
        for (int k = 0; k < 60; ++k) {
            std::fill(out.begin(), out.end(), 0.0f);
            mixAudio(out.data(), block, rate);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["sources"] = static_cast<double>(sources.size());
    state.SetLabel("per second of audio");
}
BENCHMARK(mixOneSecond)->Arg(0)->Arg(8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
