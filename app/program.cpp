#include "app/program.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/cli.hpp"
#include "app/game_app.hpp"
#include "app/scenario/runner.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_loader.hpp"

namespace app {

namespace {

std::atomic<bool> g_stop{false};

extern "C" void onStopSignal(int) { g_stop.store(true); }

void installStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool applyConfigs(GameApp& app, const CliOptions& opts) {
    for (const auto& c : opts.configs) {
        std::string error = app.overrideSetting(c);
        if (!error.empty()) {
            std::cerr << "stuntline: --config " << c << " refused: " << error << '\n';
            return false;
        }
    }
    return true;
}

int runScript(const CliOptions& opts, AppConfig cfg) {
    std::string text, error;
    if (!eng::data::readTextFile(opts.script, 16u << 20, text, error)) {
        std::cerr << "stuntline: cannot read the script: " << error << '\n';
        return 2;
    }
    cfg.persistentStore = false;
    GameApp app(cfg);
    if (!applyConfigs(app, opts)) return 2;
    scenario::Runner runner(app, std::cout, std::cerr);
    std::string folder = std::filesystem::absolute(opts.script).parent_path().string();
    int code = runner.run(text, folder);
    app.shutdown();
    std::cout.flush();
    return code;
}

int runHeadless(const CliOptions& opts, AppConfig cfg, bool windowWanted) {
    std::string logPath = eng::log::defaultLogPath("stuntline");
    bool logOpen = eng::log::openFile(logPath);
    cfg.persistentStore = true;
    cfg.adSeed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (opts.frames) cfg.adSeed = 1;  // a bounded run replays exactly
    GameApp app(cfg);
    if (!applyConfigs(app, opts)) return 2;
    if (windowWanted) std::cout << "stuntline: windowed play is not available in this build yet; running headless\n";
    std::cout << "stuntline: headless, assets " << app.assetsDir() << ", settings " << app.storeDescription() << ", log "
              << (logOpen ? logPath : std::string("(none: cannot open ") + logPath + ")") << '\n';
    std::string error;
    bool missing = false;
    if (!app.launch(error, opts.scene, &missing)) {
        if (!(missing && opts.scene.empty())) {
            std::cerr << "stuntline: " << error << '\n';
            return 2;
        }
        std::cout << "stuntline: " << error << " yet: running an empty world\n";
    } else {
        const eng::Scene& s = app.engine().activeScene();
        std::cout << "stuntline: running scene '" << s.name() << "' (build index " << s.buildIndex() << ")\n";
    }
    installStopHandlers();
    const double dt = 1.0 / 60.0;
    long long done = 0;
    if (opts.frames) {
        std::cout << "stuntline: " << *opts.frames << " frames of 1/60 s\n";
        for (; done < *opts.frames && !g_stop.load(); ++done) app.frame(dt);
    } else {
        std::cout << "stuntline: until interrupted (Ctrl+C or SIGTERM)\n";
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        auto next = clock::now();
        while (!g_stop.load()) {
            app.frame(dt);
            ++done;
            next += period;
            auto now = clock::now();
            if (now - next > std::chrono::milliseconds(250)) next = now;  // far behind: do not race to catch up
            std::this_thread::sleep_until(next);
        }
    }
    std::cout << "stuntline: stopped after " << done << " frames in scene '" << app.engine().activeScene().name() << "'"
              << (g_stop.load() ? " (interrupted)" : "") << '\n';
    app.shutdown();
    eng::log::openFile("");
    return 0;
}

}  // namespace

int runProgram(int argc, char** argv, void (*extraTypes)()) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CliOptions opts;
    std::string error;
    if (!parseCli(args, opts, error)) {
        std::cerr << "stuntline: " << error << '\n';
        return 2;
    }
    if (opts.help) {
        std::cout << helpText();
        return 0;
    }
    registerAllTypes(extraTypes);
    if (opts.verbose) eng::log::setStderrLevel(eng::log::Level::Debug);
    else if (!opts.script.empty()) eng::log::setStderrLevel(eng::log::Level::Warning);

    AppConfig cfg;
    cfg.assetsDir = opts.assets.empty() ? defaultAssetsDir(argc > 0 ? argv[0] : "stuntline") : opts.assets;
    if (!opts.script.empty()) return runScript(opts, cfg);
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool windowWanted = !opts.headless && !opts.frames && ((display && *display) || (wayland && *wayland));
    return runHeadless(opts, cfg, windowWanted);
}

}  // namespace app
