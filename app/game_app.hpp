#pragma once
// The running program around the engine: build settings, the settings store, the scene
// catalogue, the registered types, the ad networks, and "launch" (a fresh start of the game in
// this process, as the scenario runner needs it). Headless play, windowed play and the scenario
// runner all drive the game through this class.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/data/catalogue.hpp"
#include "engine/services/build_settings.hpp"
#include "engine/store/settings_store.hpp"

namespace app {

// Registers every engine and game type once per process (class-level values keep their start
// values for Registry::resetStatics). Extra registration (a test build's probe types) may be
// passed the first time.
void registerAllTypes(void (*extra)() = nullptr);

struct AppConfig {
    std::string assetsDir;               // holds scenes/catalogue.json and build_settings.json
    bool persistentStore = false;        // SQLite file in the data folder; otherwise memory only
    std::string storePath;               // the SQLite file (default: the data folder's settings.db)
    std::uint64_t adSeed = 1;            // the simulated ad networks' random sequence
};

// Where the game's data is when no folder is given: $STUNTLINE_ASSETS, then assets/ beside or
// above the executable, then the source tree's assets/.
std::string defaultAssetsDir(const std::string& argv0);

class GameApp {
public:
    explicit GameApp(AppConfig config);
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    const std::string& assetsDir() const { return config_.assetsDir; }
    std::string cataloguePath() const;
    // Another data folder (takes effect at the next launch); settings are read from it again,
    // with the overrides given so far applied on top.
    void setAssetsDir(const std::string& dir);

    // The program's build settings (eng::BuildSettings::global()).
    eng::BuildSettings& settings();
    // "KEY=VALUE" or (key, value): empty when accepted, otherwise why not. Kept for later
    // reloads of the settings file.
    std::string overrideSetting(const std::string& assignment);
    std::string overrideSetting(const std::string& key, const std::string& value);

    // A fresh start: the previous engine torn down (its objects destroyed, the store committed),
    // class-level values reset, a new engine on the same settings store, the catalogue read again,
    // the ad networks made anew from the settings, then `scene` opened (a name or "#INDEX";
    // empty: build index 0). False with `error` when the catalogue is refused or the scene
    // cannot be opened; `missingScene` tells the latter when the scene is not listed at all.
    bool launch(std::string& error, const std::string& scene = {}, bool* missingScene = nullptr);
    bool launched() const { return engine_ != nullptr; }
    eng::Engine& engine() { return *engine_; }
    const eng::data::Catalogue* catalogue() const { return catalogue_.get(); }
    // One frame of `realDt` seconds.
    void frame(double realDt);
    // Tears the game down (objects destroyed, store committed); launch() starts it again.
    void shutdown();
    std::string storeDescription() const;

private:
    void reloadSettings();

    AppConfig config_;
    std::vector<std::pair<std::string, std::string>> overrides_;
    std::shared_ptr<eng::StoreBackend> backend_;
    // What the store committed so far: a launch after the first reads it from here.
    std::shared_ptr<std::map<std::string, eng::StoreValue>> mirror_;
    std::shared_ptr<bool> mirrorLoaded_;
    std::shared_ptr<const eng::data::Catalogue> catalogue_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace app
