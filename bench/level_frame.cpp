// What the player's car costs a level per frame in game scripts: a frame of the drift scene
// with the car circling on the keys, once with the driving HUD and the drift detector running
// and once with both switched off (the same car, physics and scene otherwise). The difference
// is the per-frame overhead of VehicleMenu (read-outs, stunt text, two drift-text routines a
// frame) and StuntDetect.
#include <benchmark/benchmark.h>

#include "app/game_app.hpp"
#include "shipped_game.hpp"
#include "engine/core/api.hpp"
#include "engine/input/input.hpp"
#include "game/vehicles/stunt_detect.hpp"
#include "game/vehicles/vehicle_menu.hpp"

namespace {

void BM_DriftSceneFrame(benchmark::State& state) {
    const bool hud = state.range(0) != 0;
    auto launched = benchgame::launch(state, "Level 21");
    if (!launched) return;
    app::GameApp& game = *launched;
    eng::Prefs::setInt("rate", 1);
    for (int i = 0; i < 60; ++i) game.frame(1.0 / 60);
    game::VehicleMenu* menu = game::VehicleMenu::_instance.get();
    if (!menu || !menu->stunter) {
        state.SkipWithError("no car was spawned");
        return;
    }
    if (!hud) {
        menu->setEnabled(false);
        menu->stunter->setEnabled(false);
        eng::GameObject* canvas = eng::findObject("Car HUD");
        if (!canvas) {
            state.SkipWithError("the level has no driving HUD");
            return;
        }
        canvas->setActive(false);
    }
    eng::Input::setKeyHeld("w", true);
    eng::Input::setKeyHeld("d", true);
    for (int i = 0; i < 180; ++i) game.frame(1.0 / 60);  // up to speed, circling
    for (auto _ : state) game.frame(1.0 / 60);
    eng::Input::reset();
}
BENCHMARK(BM_DriftSceneFrame)->ArgName("hud")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
