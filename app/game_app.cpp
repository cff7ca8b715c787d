/*
 * Keeps what lasts as long as the GameApp apart from what each launch makes anew. The constructor
 * registers the types, loads the build settings and picks a store back end; launch then builds an
 * engine on top of them and opens a scene, and frame steps it. Each engine gets its own
 * LaunchStore, but they share one back end and one mirror, which is how saved values pass from one
 * launch to the next.
 */
#include "app/game_app.hpp"

#include <charconv>
#include <cstdlib>
#include <map>
#include <filesystem>

#include "app/engine_bridge.hpp"
#include "engine/ads/ad_networks.hpp"
#include "engine/ads/ads_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/registry.hpp"
#include "engine/platform/engine_types.hpp"
#include "game/ads/ad_networks_config.hpp"
#include "game/flow/build_config.hpp"
#include "game/menus/player_settings.hpp"
#include "game/register.hpp"

#ifndef STUNTLINE_SOURCE_DIR
#define STUNTLINE_SOURCE_DIR "."
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

// The store of one launch forwards to the process's back end and mirrors what it committed, so
// the next launch reads the same values even from a back end that hands its rows out only once.
class LaunchStore final : public eng::StoreBackend {
public:
    explicit LaunchStore(std::shared_ptr<eng::StoreBackend> real, std::shared_ptr<std::map<std::string, eng::StoreValue>> mirror,
                         std::shared_ptr<bool> loaded)
        : real_(std::move(real)), mirror_(std::move(mirror)), loaded_(std::move(loaded)) {}
    std::map<std::string, eng::StoreValue> loadAll() override {
        // The flag is shared between launches, so the back end is read once and later launches get
        // a copy of the mirror.
        if (!*loaded_) {
            *mirror_ = real_->loadAll();
            *loaded_ = true;
        }
        return *mirror_;
    }
    bool commit(const std::map<std::string, eng::StoreValue>& values, const std::vector<std::string>& erased,
                bool eraseAll) override {
        // The mirror changes only after the back end accepted the commit, so a failed one leaves
        // it at the last stored state. Erasing comes before writing: a key both erased and set
        // ends up with its new value.
        if (!real_->commit(values, erased, eraseAll)) return false;
        if (eraseAll) mirror_->clear();
        for (auto& k : erased) mirror_->erase(k);
        for (auto& [k, v] : values) (*mirror_)[k] = v;
        return true;
    }
    std::string describe() const override { return real_->describe(); }
    std::string lastError() const override { return real_->lastError(); }
    bool writable() const override { return real_->writable(); }

private:
    std::shared_ptr<eng::StoreBackend> real_;
    std::shared_ptr<std::map<std::string, eng::StoreValue>> mirror_;
    std::shared_ptr<bool> loaded_;
};

}  // namespace

void registerAllTypes(void (*extra)()) {
    static bool done = false;
    // Later calls do nothing, extra included, so a caller with extra types must come before the
    // first GameApp, whose constructor calls this without any.
    if (done) return;
    done = true;
    eng::registerEngineTypes();
    registerGameTypes();
    if (extra) extra();
}

std::string defaultAssetsDir(const std::string& argv0) {
    auto holdsCatalogue = [](const fs::path& dir) {
        std::error_code ec;
        return fs::is_regular_file(dir / "scenes" / "catalogue.json", ec);
    };
    // Taken as given, without looking for a catalogue in it; an empty variable counts as unset.
    if (const char* env = std::getenv("STUNTLINE_ASSETS"); env && *env) return env;
    std::error_code ec;
    // On Linux this link names the real executable even when it was started through PATH or a
    // symlink; if it cannot be read, argv0 is used. For /opt/g/bin/stuntline the loop tries
    // /opt/g/bin/assets, then /opt/g/assets.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) exe = fs::absolute(argv0, ec);
    if (!exe.empty()) {
        fs::path dir = exe.parent_path();
        for (const fs::path& candidate : {dir / "assets", dir.parent_path() / "assets"})
            if (holdsCatalogue(candidate)) return candidate.string();
    }
    return (fs::path(STUNTLINE_SOURCE_DIR) / "assets").string();
}

GameApp::GameApp(AppConfig config) : config_(std::move(config)) {
    registerAllTypes();
    game::declareBuildSettingsOnce();
    if (config_.persistentStore) {
        std::string path = config_.storePath.empty() ? eng::defaultDataFolder("stuntline") + "settings.db" : config_.storePath;
        backend_ = std::shared_ptr<eng::StoreBackend>(eng::makeSqliteBackend(path));
    } else {
        backend_ = std::shared_ptr<eng::StoreBackend>(eng::makeMemoryBackend());
    }
    mirror_ = std::make_shared<std::map<std::string, eng::StoreValue>>();
    mirrorLoaded_ = std::make_shared<bool>(false);
    reloadSettings();
}

GameApp::~GameApp() { shutdown(); }

std::string GameApp::cataloguePath() const { return (fs::path(config_.assetsDir) / "scenes" / "catalogue.json").string(); }

void GameApp::setAssetsDir(const std::string& dir) {
    config_.assetsDir = dir;
    reloadSettings();
}

eng::BuildSettings& GameApp::settings() { return eng::BuildSettings::global(); }

void GameApp::reloadSettings() {
    eng::BuildSettings& s = settings();
    // Resetting first keeps a key that is missing from the new file from holding its old value.
    // Overrides go last, in the order given, so they win over the file and the latest wins for a
    // repeated key.
    for (const auto& key : s.keys()) s.reset(key);
    fs::path file = fs::path(config_.assetsDir) / "build_settings.json";
    std::error_code ec;
    if (fs::exists(file, ec)) s.loadFile(file.string());  // refusals are logged; defaults stay
    for (auto& [k, v] : overrides_) s.set(k, v);
}

std::string GameApp::overrideSetting(const std::string& assignment) {
    auto eq = assignment.find('=');
    if (eq == std::string::npos || eq == 0)
        return "override '" + assignment + "': expected KEY=VALUE";
    return overrideSetting(assignment.substr(0, eq), assignment.substr(eq + 1));
}

std::string GameApp::overrideSetting(const std::string& key, const std::string& value) {
    std::string error = settings().set(key, value);
    // Only accepted values are kept, so a reload does not replay a refused one.
    if (error.empty()) overrides_.emplace_back(key, value);
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return error;
}

// Does nothing when no engine exists, so launch and the destructor can call it without checking.
// The back end and mirror stay for the next launch.
void GameApp::shutdown() {
    // Scripts see a consistent world while they are torn down; the store commits last.
    engine_.reset();
}

// The engine is made before the catalogue and scene are checked, so it stays in place when either
// fails and launched() is true even then. runPlay relies on this to run an empty world when build
// index 0 is not listed.
bool GameApp::launch(std::string& error, const std::string& scene, bool* missingScene) {
    if (missingScene) *missingScene = false;
    shutdown();
    // Comes after the old engine is gone, so class-level values changed by its teardown are reset
    // too.
    eng::registry().resetStatics();
    engine_ = std::make_unique<eng::Engine>();
    engine_->setPrefs(std::make_unique<eng::SettingsStore>(std::make_unique<LaunchStore>(backend_, mirror_, mirrorLoaded_)));
    eng::ads::AdNetworks::reset(game::adNetworksConfig(settings(), config_.adSeed));
    eng::ads::AdsSystem::ensure(*engine_);
    ensureEngineSystems(*engine_);

    std::string path = cataloguePath();
    auto cat = eng::data::Catalogue::load(path, error);
    if (!cat) return false;
    catalogue_ = cat;
    if (!catalogue_->install(*engine_)) {
        error = path + ": the engine refused the build list";
        return false;
    }
    const eng::BuildEntry* entry = nullptr;
    if (scene.empty()) {
        entry = engine_->findBuildEntry(0);
        if (!entry) error = path + " lists no scene with build index 0";
    } else if (scene[0] == '#') {
        int index = -1;
        auto r = std::from_chars(scene.data() + 1, scene.data() + scene.size(), index);
        // The whole text after # must be a number: #2 gives 2, while # and #2a give -1, which is
        // expected to match no entry.
        if (r.ec != std::errc() || r.ptr != scene.data() + scene.size()) index = -1;
        entry = engine_->findBuildEntry(index);
        if (!entry) error = path + " lists no scene with build index " + scene.substr(1);
    } else {
        entry = engine_->findBuildEntry(scene);
        if (!entry) error = path + " lists no scene named '" + scene + "'";
    }
    if (!entry) {
        if (missingScene) *missingScene = true;
        return false;
    }
    // The player's settings (volumes, window, bindings) hold from the first frame on.
    game::PlayerSettings::applyStored();
    if (!engine_->openSceneNow(*entry)) {
        error = "scene '" + entry->name + "' could not be opened (see the log)";
        return false;
    }
    return true;
}

// Without an engine, before launch or after shutdown, the call does nothing.
void GameApp::frame(double realDt) {
    if (engine_) engine_->step(realDt);
}

std::string GameApp::storeDescription() const { return backend_ ? backend_->describe() : "none"; }

}  // namespace app
