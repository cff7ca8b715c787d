// Headless free roaming as the tests and scenario runs play it: the shipped "Free Mode" scene
// with its traffic, the player's car driven on the keys (full throttle, a steady turn). Reports
// game time per wall time: how many times faster than real time the game runs without a window.
// A minute of play takes well under a tenth of a second, so one preemption moves a single run by
// a third: the game is launched and played seven times and the goal reads the median.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/game_app.hpp"
#include "shipped_game.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kFrames = 3600;  // one minute of play
double g_speedup = 0;

void FreeRoamHeadless(benchmark::State& state) {
    auto launched = benchgame::launch(state, "Free Mode");
    if (!launched) return;
    app::GameApp& game = *launched;
    for (int i = 0; i < 60; ++i) game.frame(kFrame);  // settled on its wheels, traffic out
    eng::Input::setKeyHeld("w", true);
    eng::Input::setKeyHeld("d", true);
    for (auto _ : state) game.frame(kFrame);
    eng::Input::reset();
    state.counters["game_s_per_wall_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrame,
                                                             benchmark::Counter::kIsRate);
    state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                if (auto it = r.counters.find("game_s_per_wall_s"); it != r.counters.end()) g_speedup = it->second;
    }
};

}  // namespace

BENCHMARK(FreeRoamHeadless)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    eng::log::setStderrLevel(eng::log::Level::Warning);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_speedup > 0)
        std::printf("GOAL %-58s %8.0f x (goal >= 1000): %s\n", "headless free roam, game time per wall time (median of 7)", g_speedup,
                    g_speedup >= 1000 ? "met" : "NOT MET");
    benchmark::Shutdown();
    return 0;
}
