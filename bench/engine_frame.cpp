// What the engine core costs per frame: a scene of scripts that each update and wait on a
// routine, look-ups by tag, copying a template, and tearing a large scene down.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace {

using namespace eng;

// A plain script: most objects of a large level carry nothing busier.
class Prop : public Component {
public:
    int hits = 0;
    void bump() { ++hits; }
};

class Spinner : public Component {
public:
    float angle = 0;
    int ticks = 0;
    Ref<GameObject> partner;
    void update() override { angle += 90.0f * Time::deltaTime(); }
    Routine pulse() {
        while (true) {
            co_await WaitSeconds{0.25f};
            ++ticks;
        }
    }
    void start() override { startRoutine(pulse()); }
};

void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    registerType<Spinner>("Spinner").field("angle", &Spinner::angle).field("partner", &Spinner::partner);
    registerType<Prop>("Prop").field("hits", &Prop::hits).action("bump", &Prop::bump);
}

// `objects` roots, each with a child, a Spinner on each (so 2 x objects components).
void fill(Engine& e, int objects) {
    for (int i = 0; i < objects; ++i) {
        GameObject* o = e.createObject("Object " + std::to_string(i));
        o->setTag(i % 50 == 0 ? "Target" : "Untagged");
        o->addComponent<Spinner>();
        GameObject* c = e.activeScene().createObject("Child", o);
        c->addComponent<Spinner>()->partner = o;
    }
}

void BM_Frame(benchmark::State& state) {
    registerOnce();
    Engine e;
    fill(e, static_cast<int>(state.range(0)));
    e.step(1.0 / 60);  // starts
    for (auto _ : state) e.step(1.0 / 60);
    state.counters["components"] = static_cast<double>(state.range(0) * 2);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Scripts that only update: the frame is mostly the walks over the component list.
class Ticker : public Component {
public:
    int n = 0;
    void update() override { ++n; }
};

void BM_FrameOfPlainUpdates(benchmark::State& state) {
    Engine e;
    for (int i = 0; i < state.range(0); ++i) e.createObject("Ticker")->addComponent<Ticker>();
    e.step(1.0 / 60);
    for (auto _ : state) e.step(1.0 / 60);
    state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameOfPlainUpdates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FindWithTag(benchmark::State& state) {
    registerOnce();
    Engine e;
    fill(e, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(e.findGameObjectsWithTag("Target"));
}
BENCHMARK(BM_FindWithTag)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    registerOnce();
    Engine e;
    auto tmpl = std::make_unique<GameObject>("Crate");
    tmpl->addComponent<Spinner>();
    for (int i = 0; i < 9; ++i) {
        auto part = std::make_unique<GameObject>("Part");
        part->addComponent<Spinner>()->partner = tmpl.get();
        tmpl->adoptChild(std::move(part));
    }
    e.addTemplate("crate", std::move(tmpl));
    GameObject* t = e.loadTemplate("crate");
    for (auto _ : state) {
        GameObject* copy = e.instantiate(*t);
        e.destroyImmediate(copy);
    }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

// Switching away from a scene of `objects` root objects, each with a script; one in a hundred also
// runs a routine and a pending delayed call. The time per object stays flat when teardown is
// linear (compare the 20 000 and 200 000 rows, and the fitted complexity).
void BM_SceneTeardown(benchmark::State& state) {
    registerOnce();
    const int objects = static_cast<int>(state.range(0));
    Engine e;
    e.setBuildList({{0, "Big", [objects](std::string&) {
                         return makeCodeScene([objects](Scene& s) {
                             for (int i = 0; i < objects; ++i) {
                                 GameObject* o = s.createObject("Prop");
                                 o->addComponent<Prop>();
                                 if (i % 100 == 0) o->addComponent<Spinner>();
                             }
                         });
                     }},
                    {1, "Empty", [](std::string&) { return makeCodeScene([](Scene&) {}); }}});
    for (auto _ : state) {
        e.openSceneNow(*e.findBuildEntry("Big"));
        e.step(1.0 / 60);  // starts: the spinners' routines begin waiting
        for (GameObject* o : e.findGameObjectsWithTag("Untagged"))
            if (auto* p = o->getComponent<Prop>(); p && o->getComponent<Spinner>()) p->invoke("bump", 60);
        auto t0 = std::chrono::steady_clock::now();
        e.openSceneNow(*e.findBuildEntry("Empty"));
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetComplexityN(objects);
    state.counters["per_object"] = benchmark::Counter(static_cast<double>(objects),
                                                         benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneTeardown)
    ->Arg(20000)
    ->Arg(200000)
    ->UseManualTime()
    ->Iterations(1)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
