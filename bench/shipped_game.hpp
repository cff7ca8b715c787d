#pragma once
// The program's own start for benchmarks that play a shipped scene headless.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_app.hpp"

namespace benchgame {

// The game launched into `scene` from the source tree's assets (probe bounded to 1 s), or
// nullptr with the benchmark marked as skipped and why.
inline std::unique_ptr<app::GameApp> launch(benchmark::State& state, const std::string& scene) {
    app::registerAllTypes();
    app::AppConfig config;
    config.assetsDir = std::string(STUNTLINE_SOURCE_DIR) + "/assets";
    auto game = std::make_unique<app::GameApp>(config);
    game->overrideSetting("probe.timeout_seconds", "1");
    std::string error;
    if (!game->launch(error, scene)) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return game;
}

}  // namespace benchgame
