#pragma once
// A headless game for tests: an engine with every type registered, the game's build settings at
// their shipped defaults, fresh ad networks and class-level values, frames of a given length.
#include <functional>
#include <string>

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

namespace gametest {

inline void registerOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    eng::registerEngineTypes();  // engine types, then the game's
    registerGameTypes();
    game::declareBuildSettingsOnce();  // the same declaration the program makes
}

struct GameFixture {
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
    // A build list of scenes made in code.
    void scenes(std::vector<std::pair<std::string, std::function<void(eng::Scene&)>>> list) {
        std::vector<eng::BuildEntry> entries;
        int i = 0;
        for (auto& [name, build] : list) {
            auto b = build;
            entries.push_back({i++, name, [b](std::string&) { return eng::makeCodeScene(b); }});
        }
        engine.setBuildList(std::move(entries));
    }
};

}  // namespace gametest
