#pragma once
// A headless game for tests: an engine with every type registered, the game's build settings at
// their shipped defaults, fresh ad networks and class-level values, frames of a given length,
// scenes at the build indices a test chooses, and a test failure for every error logged that the
// test did not announce.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ads/ad_networks.hpp"
#include "engine/ads/ads_system.hpp"
#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"
#include "engine/services/application.hpp"
#include "engine/services/build_settings.hpp"
#include "engine/platform/engine_types.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/ad_networks_config.hpp"
#include "game/flow/build_config.hpp"
#include "game/register.hpp"

#include "engine/data/catalogue.hpp"
#include "error_watch.hpp"

namespace gametest {

// The shipped catalogue (its templates serve scenes that the tests place).
inline std::string shippedScenesDir() { return std::string(STUNTLINE_SOURCE_DIR) + "/assets/scenes/"; }
inline const eng::data::Catalogue& shippedCatalogue() {
    static std::shared_ptr<const eng::data::Catalogue> cat = [] {
        std::string error;
        auto c = eng::data::Catalogue::load(shippedScenesDir() + "catalogue.json", error);
        if (!c) throw std::runtime_error(error);
        return c;
    }();
    return *cat;
}

inline void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerEngineTypes();  // engine types, then the game's
    registerGameTypes();
    game::declareBuildSettingsOnce();  // the same declaration the program makes
}

struct GameFixture : ErrorWatch {
    eng::Engine engine;
    std::vector<std::string> openedUrls;

    GameFixture() {
        registerOnce();
        auto& settings = eng::BuildSettings::global();
        for (auto& k : settings.keys()) settings.reset(k);
        settings.set("ads.primary.fill", "always");
        settings.set("ads.secondary.fill", "always");
        eng::registry().resetStatics();
        eng::ads::AdsSystem::ensure(engine);
        eng::app::setUrlOpener([this](const std::string& url) {
            openedUrls.push_back(url);
            return true;
        });
        resetAds();
    }
    ~GameFixture() { eng::app::setUrlOpener({}); }

    // Re-creates the ad networks from the current build settings.
    void resetAds() { eng::ads::AdNetworks::reset(game::adNetworksConfig(eng::BuildSettings::global(), 1)); }
    void config(const std::string& key, const std::string& value) {
        std::string err = eng::BuildSettings::global().set(key, value);
        if (!err.empty()) throw std::runtime_error(err);
    }
    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.step(dt);
    }
    void seconds(double t, double dt = 1.0 / 60.0) { frames(static_cast<int>(t / dt + 0.5), dt); }
    // A build list of scenes made in code, at build indices 0, 1, 2, ...
    void scenes(std::vector<std::pair<std::string, std::function<void(eng::Scene&)>>> list) {
        std::vector<SceneAt> at;
        int i = 0;
        for (auto& [name, build] : list) at.push_back(code(i++, name, build));
        buildList(std::move(at));
    }

    // A scene at the build index a test chooses (level scripts pick their behaviour by build index,
    // 5 to 26), made in code or read from a shipped scene file.
    struct SceneAt {
        int index;
        std::string name;
        std::function<void(eng::Scene&)> build;  // a scene made in code, or
        std::string file;                        // a scene file, relative to assets/scenes/
    };
    static SceneAt code(int index, std::string name, std::function<void(eng::Scene&)> build) {
        return {index, std::move(name), std::move(build), {}};
    }
    static SceneAt file(int index, std::string name, std::string file) {
        return {index, std::move(name), {}, std::move(file)};
    }
    // Makes the build list of exactly these scenes; the shipped templates serve all of them.
    void buildList(std::vector<SceneAt> list) {
        nlohmann::json cat = {{"scenes", nlohmann::json::array()}, {"templates", nlohmann::json::array()}};
        std::vector<eng::BuildEntry> entries;
        for (auto& s : list) {
            if (s.build) {
                auto b = s.build;
                entries.push_back({s.index, s.name, [b](std::string&) { return eng::makeCodeScene(b); }});
            } else {
                cat["scenes"].push_back({{"index", s.index}, {"name", s.name}, {"file", s.file}});
            }
        }
        for (auto& t : shippedCatalogue().templates()) cat["templates"].push_back({{"name", t.name}, {"file", t.file}});
        std::string error;
        placed_ = eng::data::Catalogue::parse(cat.dump(), "the test's build list", shippedScenesDir(), error);
        if (!placed_) throw std::runtime_error(error);
        for (auto& e : placed_->buildList()) entries.push_back(std::move(e));
        if (!engine.setBuildList(std::move(entries))) throw std::runtime_error("build list refused (see the log)");
        engine.setTemplateResolver(placed_->templateResolver());
    }
    // Opens a listed scene at once, as a launch does, and runs one frame in it.
    void open(int index) { openEntry(engine.findBuildEntry(index), std::to_string(index)); }
    void open(const std::string& name) { openEntry(engine.findBuildEntry(name), name); }

private:
    void openEntry(const eng::BuildEntry* e, const std::string& what) {
        if (!e) throw std::runtime_error("no scene " + what + " in the build list");
        if (!engine.openSceneNow(*e)) throw std::runtime_error("scene " + what + " could not be opened (see the log)");
        frames(1);
    }
    std::shared_ptr<const eng::data::Catalogue> placed_;
};

}  // namespace gametest
