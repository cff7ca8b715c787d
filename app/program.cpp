#include "app/program.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/ad_overlay.hpp"
#include "app/cli.hpp"
#include "app/game_app.hpp"
#include "app/scenario/runner.hpp"
#include "engine/audio/focus_pause.hpp"
#include "engine/core/log.hpp"
#include "engine/data/scene_loader.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/frame_timer.hpp"
#include "engine/platform/input_bridge.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/sdl_audio.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/application.hpp"
#include "game/flow/build_config.hpp"
#include "game/level/pause_panel.hpp"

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

// Every --config is checked before any applies; the first refused one ends the run with one line
// (the program exits, so nothing is "kept").
bool applyConfigs(GameApp& app, const CliOptions& opts) {
    for (const auto& c : opts.configs) {
        const auto eq = c.find('=');  // parseCli made sure there is one, with a key before it
        if (std::string why = app.settings().problem(c.substr(0, eq), c.substr(eq + 1)); !why.empty()) {
            std::cerr << "stuntline: --config " << c << " refused: " << why << '\n';
            return false;
        }
    }
    for (const auto& c : opts.configs) app.overrideSetting(c);
    return true;
}

int runScript(const CliOptions& opts, AppConfig cfg) {
    std::string text, error;
    if (!eng::data::readTextFile(opts.script, 16u << 20, text, error)) {
        std::cerr << "stuntline: cannot read the script: " << error << '\n';
        return 2;
    }
    cfg.persistentStore = false;
    // A script never starts a browser: the URL the game asks for goes to the log instead.
    eng::app::setUrlOpener([](const std::string& url) {
        eng::log::info("URL opened: ", url);
        return true;
    });
    GameApp app(cfg);
    if (!applyConfigs(app, opts)) return 2;
    scenario::Runner runner(app, std::cout, std::cerr);
    std::string folder = std::filesystem::absolute(opts.script).parent_path().string();
    int code = runner.run(text, folder);
    app.shutdown();
    std::cout.flush();
    return code;
}

// The renderer's choices from the build settings.
eng::RenderOptions renderOptions(eng::BuildSettings& s) {
    eng::RenderOptions o;
    const std::string aa = s.getString(game::buildkeys::RenderAntialiasing);
    const auto& names = eng::antialiasingNames();
    if (auto it = std::find(names.begin(), names.end(), aa); it != names.end())
        o.antialiasing = static_cast<eng::Antialiasing>(it - names.begin());
    const std::string shadows = s.getString(game::buildkeys::RenderShadows);
    o.shadows = shadows != "off";
    if (shadows == "on") o.shadowMapSize = 1024;  // full size on any renderer
    const std::string scale = s.getString(game::buildkeys::RenderScale);
    if (scale != "auto") o.renderScale = std::strtof(scale.c_str(), nullptr);
    return o;
}

// The window, its renderer and the advert overlay, joined to the running engine.
struct Window {
    std::unique_ptr<eng::Platform> platform;
    std::unique_ptr<eng::Renderer> renderer;
    std::unique_ptr<eng::RenderSystem> render;
    std::unique_ptr<AdOverlay> adverts;
    std::unique_ptr<eng::SdlAudioOutput> sound;
    ~Window() { close(); }
    // Before the engine goes: everything here is joined to it. The renderer needs the GL
    // context, so it goes before the platform.
    void close() {
        sound.reset();
        adverts.reset();
        render.reset();
        renderer.reset();
        platform.reset();
    }
};

int runPlay(const CliOptions& opts, AppConfig cfg, bool window) {
    std::string logPath = eng::log::defaultLogPath("stuntline");
    bool logOpen = eng::log::openFile(logPath);
    cfg.persistentStore = true;
    cfg.adSeed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    if (opts.frames) cfg.adSeed = 1;  // a bounded run replays exactly
    GameApp app(cfg);
    if (!applyConfigs(app, opts)) return 2;
    Window win;
    if (window) {
        eng::WindowOptions wo;
        wo.title = "Stuntline";
        wo.width = opts.width;
        wo.height = opts.height;
        win.platform = eng::Platform::create(wo, false);
        if (!win.platform->hasWindow()) {
            if (opts.window || !opts.screenshot.empty()) {
                std::cerr << "stuntline: no window could be opened (see the log)\n";
                return 2;
            }
            std::cout << "stuntline: no window could be opened; running headless\n";
            win.platform.reset();
            window = false;
        }
    }
    std::cout << "stuntline: " << (window ? "windowed" : "headless") << ", assets " << app.assetsDir() << ", settings "
              << app.storeDescription() << ", log "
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
    if (window) {
        win.platform->attach(app.engine());
        eng::connectInput(*win.platform);
        // Switching away from the window pauses the game and its sound until it comes back.
        // In a level the pause panel comes up, so the player returns to a paused level.
        eng::focusPause().onLost = [] { game::PausePanel::showForFocusLoss(); };
        win.platform->events().onFocus = [](bool focused) { eng::focusPause().setFocused(focused); };
        win.renderer = win.platform->createRenderer(renderOptions(app.settings()));
        eng::Platform* platform = win.platform.get();
        win.render = std::make_unique<eng::RenderSystem>(app.engine(), *win.renderer,
                                                         [platform] { return platform->drawableSize(); });
        win.adverts = std::make_unique<AdOverlay>(app.engine());
        win.sound = std::make_unique<eng::SdlAudioOutput>(app.engine());
    }
    installStopHandlers();
    for (const std::string& key : opts.hold) eng::Input::setKeyHeld(key, true);
    eng::FrameTimer timer;
    // The 3D view's scale over the run (steered by the renderer on a software rasteriser).
    double scaleSum = 0, scaleMin = 1, scaleMax = 0;
    using clock = std::chrono::steady_clock;
    auto frameStart = clock::now();
    // Every frame's wall time, from one frame's start to the next (updates, drawing and the swap).
    auto timeFrame = [&] {
        auto now = clock::now();
        timer.add(std::chrono::duration<double>(now - frameStart).count());
        frameStart = now;
        if (win.renderer) {
            const double scale = win.renderer->renderScale();
            scaleSum += scale;
            scaleMin = std::min(scaleMin, scale);
            scaleMax = std::max(scaleMax, scale);
        }
        if (opts.fps && timer.windowSeconds() >= 5.0) {
            eng::log::info("Frame time: ", timer.window().describe());
            timer.startWindow();
        }
    };
    auto stopping = [&] { return g_stop.load() || (win.platform && win.platform->quitRequested()); };
    const double dt = 1.0 / 60.0;
    long long done = 0;
    if (opts.frames) {
        std::cout << "stuntline: " << *opts.frames << " frames of 1/60 s\n";
        for (; done < *opts.frames && !stopping(); ++done) {
            app.frame(dt);
            timeFrame();
        }
    } else {
        std::cout << "stuntline: until " << (window ? "the window is closed" : "interrupted (Ctrl+C or SIGTERM)") << '\n';
        const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(dt));
        auto next = clock::now();
        auto last = clock::now();
        while (!stopping()) {
            auto now = clock::now();
            // A window paces itself by the display (vsync) and advances by the time that passed.
            double frameDt = window ? std::chrono::duration<double>(now - last).count() : dt;
            last = now;
            app.frame(frameDt > 0 ? frameDt : dt);
            timeFrame();
            ++done;
            if (!window) {
                next += period;
                now = clock::now();
                if (now - next > std::chrono::milliseconds(250)) next = now;  // far behind: do not race to catch up
                std::this_thread::sleep_until(next);
            }
        }
    }
    std::cout << "stuntline: stopped after " << done << " frames in scene '" << app.engine().activeScene().name() << "'"
              << (g_stop.load() ? " (interrupted)" : "") << '\n';
    if (opts.fps) {
        std::cout << "stuntline: frame time: " << timer.total().describe() << '\n';
        if (win.renderer && done > 0)
            std::cout << "stuntline: 3D view at " << std::lround(100 * scaleSum / static_cast<double>(done)) << " % on average ("
                      << std::lround(100 * scaleMin) << " to " << std::lround(100 * scaleMax) << " %)\n";
        std::cout << "stuntline: peak memory " << static_cast<long>(eng::peakMemoryMiB() + 0.5) << " MiB\n";
    }
    int code = 0;
    if (!opts.screenshot.empty()) {
        if (win.render && win.render->saveScreenshot(opts.screenshot)) {
            std::cout << "stuntline: screenshot saved to " << opts.screenshot << '\n';
        } else {
            std::cerr << "stuntline: the screenshot could not be saved to " << opts.screenshot << '\n';
            code = 2;
        }
    }
    win.close();
    app.shutdown();
    eng::log::openFile("");
    return code;
}

}  // namespace

int runProgram(int argc, char** argv, void (*extraTypes)()) {
    // Under a file-size limit a write past it is an error the log and the store handle (a line
    // dropped, a commit retried), not a signal that ends the game.
    signal(SIGXFSZ, SIG_IGN);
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
    // A window when asked for, or for an open-ended run where a display is there.
    bool window = opts.window || !opts.screenshot.empty() ||
                  (!opts.headless && !opts.frames && eng::Platform::displayAvailable());
    return runPlay(opts, cfg, window);
}

}  // namespace app
