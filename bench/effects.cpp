// What the presentation effects cost: the ocean's frame (view distance 100, tile size 1, ten
// emitters) and its bounding-rows wave pass beside a plain pass over every vertex for every
// emitter; the text effects per glyph per rebuild of a hundred-character title, and the heap
// allocations of a rebuild. The goals are checked and printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "engine/core/api.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/ui.hpp"
#include "game/effects/ocean.hpp"
#include "game/effects/text_blend_effects.hpp"
#include "game/effects/text_effects.hpp"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

// Every allocation of the program is counted. g++ warns about free() for memory from operator
// new once these are inlined, but they are the matching pair here.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace eng;
using namespace game;

// A sea with ten emitters spread over the disc, each a ring of 20 units that lasts.
struct SeaScene {
    Engine engine;
    Ocean* ocean = nullptr;
    SeaScene() {
        GameObject* cam = engine.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<Camera>();
        cam->transform().setPosition({0, 6, 0});
        ocean = engine.createObject("Ocean")->addComponent<Ocean>();
        ocean->TileSize = 1;
        ocean->ViewDistance = 100;
        for (int i = 0; i < 10; ++i) {
            WaveEmitter e;
            e.Position = {-80.0f + 17.0f * static_cast<float>(i), (i % 2 ? 35.0f : -40.0f)};
            e.Lifetime = 1e6f;
            e.CurrentTime = 30;
            e.Frequency = 0.4f;
            e.WaveLength = 6;
            e.Amplitude = 0.4f;
            e.DecayDistance = 20;
            ocean->WaveEmitters.push_back(e);
        }
        engine.step(1.0 / 60);  // builds the mesh
    }
};

void BM_OceanFrame(benchmark::State& state) {
    SeaScene s;
    for (auto _ : state) s.ocean->Animate(1.0f / 60);
    state.counters["vertices"] = static_cast<double>(s.ocean->mesh()->positions.size());
}
BENCHMARK(BM_OceanFrame)->Unit(benchmark::kMillisecond);

void BM_OceanWaves_BoundingRows(benchmark::State& state) {
    SeaScene s;
    const Vec3 at = s.ocean->transform().position();
    for (auto _ : state) {
        for (const WaveEmitter& e : s.ocean->WaveEmitters) s.ocean->addWaves(e, at.x, at.z);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OceanWaves_BoundingRows)->Unit(benchmark::kMicrosecond);

void BM_OceanWaves_EveryVertex(benchmark::State& state) {
    SeaScene s;
    const Vec3 at = s.ocean->transform().position();
    std::vector<Vec3>& pos = s.ocean->mesh()->positions;
    for (auto _ : state) {
        for (const WaveEmitter& e : s.ocean->WaveEmitters)
            for (std::size_t i = 1; i < pos.size(); ++i) pos[i].y += e.GetWaveHeight(pos[i].x + at.x, pos[i].z + at.z);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OceanWaves_EveryVertex)->Unit(benchmark::kMicrosecond);

constexpr int kTitleLength = 100;

// A hundred-character title on a canvas, with one effect of type T.
template <class T>
struct TitleScene {
    Engine engine;
    ui::Text* text = nullptr;
    T* effect = nullptr;
    std::vector<ui::UIVertex> laidOut;
    TitleScene() {
        GameObject* canvas = engine.createObject("Canvas");
        canvas->addComponent<ui::Canvas>();
        GameObject* title = engine.activeScene().createObject("Title", canvas);
        title->addComponent<ui::RectTransform>()->size = {1200, 120};
        text = title->addComponent<ui::Text>();
        text->fontSize = 20;
        text->horizontalOverflow = ui::HorizontalOverflow::Overflow;
        std::string t;
        for (int i = 0; i < kTitleLength; ++i) t += static_cast<char>('A' + i % 26);
        text->setText(t);
        effect = title->template addComponent<T>();
        engine.step(1.0 / 60);
        laidOut = text->mesh();
    }
};

template <class T>
void configure(T&) {}
template <>
void configure(TextEffect::TextBlendPosition& e) {
    e._fromDistance = {300, 40};
    e._interval = 6;
    e._blend = 0.5f;
}
template <>
void configure(TextEffect::TextBlendRotation& e) {
    e._fromAngle = -90;
    e._toAngle = 0;
    e._interval = 6;
    e._blend = 0.5f;
}
template <>
void configure(TextEffect::TextBlendScale& e) {
    e._fromScale = {0, 0};
    e._toScale = {1, 1};
    e._interval = 6;
    e._blend = 0.5f;
}

// The effect's part of a rebuild: the modifier hook over the text's laid-out stream.
template <class T>
void BM_TextEffectRebuild(benchmark::State& state) {
    TitleScene<T> s;
    configure(*s.effect);
    std::vector<ui::UIVertex> verts = s.laidOut;
    for (auto _ : state) {
        verts.assign(s.laidOut.begin(), s.laidOut.end());  // the text's fresh stream each rebuild
        s.effect->modifyMesh(verts);
        benchmark::DoNotOptimize(verts.data());
    }
    // Heap allocations per rebuild, counted outside the timed loop once warm.
    const long long before = g_allocations.load();
    for (int i = 0; i < 1000; ++i) {
        verts.assign(s.laidOut.begin(), s.laidOut.end());
        s.effect->modifyMesh(verts);
    }
    state.counters["allocs_per_rebuild"] = static_cast<double>(g_allocations.load() - before) / 1000.0;
}
BENCHMARK_TEMPLATE(BM_TextEffectRebuild, TextEffect::TextBlendPosition)->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_TextEffectRebuild, TextEffect::TextBlendRotation)->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_TextEffectRebuild, TextEffect::TextBlendScale)->Unit(benchmark::kNanosecond);
BENCHMARK_TEMPLATE(BM_TextEffectRebuild, TextEffect::TextPosition)->Unit(benchmark::kNanosecond);

// The fresh stream each iteration above starts from: subtracted from the effects' figures.
void BM_TextStreamCopy(benchmark::State& state) {
    TitleScene<TextEffect::TextScale> s;
    std::vector<ui::UIVertex> verts = s.laidOut;
    for (auto _ : state) {
        verts.assign(s.laidOut.begin(), s.laidOut.end());
        benchmark::DoNotOptimize(verts.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextStreamCopy)->Unit(benchmark::kNanosecond);

// For scale: the whole rebuild of the title (the text's own layout included).
void BM_TitleMeshRebuild(benchmark::State& state) {
    TitleScene<TextEffect::TextBlendScale> s;
    configure(*s.effect);
    for (auto _ : state) {
        s.text->markVerticesDirty();
        benchmark::DoNotOptimize(s.text->mesh().data());
    }
}
BENCHMARK(BM_TitleMeshRebuild)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration (ns) and counters for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, Run> runs;
    void ReportRuns(const std::vector<Run>& report) override {
        for (const Run& r : report) runs[r.benchmark_name()] = r;  // repeated runs keep their aggregates
        ConsoleReporter::ReportRuns(report);
    }
    // CPU time per iteration in ns (on a shared machine the wall clock counts other programs'
    // time too), the median when the runs were repeated.
    const Run* find(const std::string& name) const {
        auto it = runs.find(name + "_median");
        if (it == runs.end()) it = runs.find(name);
        return it == runs.end() ? nullptr : &it->second;
    }
    double ns(const std::string& name) const {
        const Run* r = find(name);
        return r ? r->GetAdjustedCPUTime() * toNs(r->time_unit) : -1;
    }
    double counter(const std::string& name, const std::string& c) const {
        const Run* r = find(name);
        if (!r) return -1;
        auto ct = r->counters.find(c);
        return ct == r->counters.end() ? -1 : ct->second.value;
    }
    static double toNs(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond: return 1;
            case benchmark::kMicrosecond: return 1e3;
            case benchmark::kMillisecond: return 1e6;
            default: return 1e9;
        }
    }
};

const char* verdict(bool met) { return met ? "met" : "NOT met"; }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.ns("BM_OceanFrame");
    const double rows = reporter.ns("BM_OceanWaves_BoundingRows"), plain = reporter.ns("BM_OceanWaves_EveryVertex");
    std::printf("\nGoals\n");
    if (frame > 0)
        std::printf("  ocean frame %.3f ms (at most 0.5 ms): %s\n", frame / 1e6, verdict(frame <= 0.5e6));
    if (rows > 0 && plain > 0)
        std::printf("  bounding rows %.1f us, every vertex %.1f us: %.1fx faster (at least 5x): %s\n", rows / 1e3,
                    plain / 1e3, plain / rows, verdict(plain >= 5 * rows));
    const double copy = std::max(0.0, reporter.ns("BM_TextStreamCopy"));
    std::printf("  (text figures: the hook alone, the %.0f ns copy of a fresh stream per rebuild taken off)\n", copy);
    for (const char* t : {"TextBlendPosition", "TextBlendRotation", "TextBlendScale", "TextPosition"}) {
        std::string name = std::string("BM_TextEffectRebuild<TextEffect::") + t + ">";
        double rebuild = reporter.ns(name), allocs = reporter.counter(name, "allocs_per_rebuild");
        if (rebuild < 0) continue;
        double perGlyph = (rebuild - copy) / kTitleLength;
        std::printf("  %s: %.1f ns per glyph per rebuild (at most 30): %s; %.2f allocations per rebuild (none): %s\n", t,
                    perGlyph, verdict(perGlyph <= 30), allocs, verdict(allocs == 0));
    }
    benchmark::Shutdown();
    return 0;
}
