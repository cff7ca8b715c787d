#pragma once
// A stand-in ad object (tag "admob") that records the named messages it receives, in order.
#include <string>
#include <vector>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace gametest {

class AdProbe : public eng::Component {
public:
    static inline std::vector<std::string> messages;
    void ShowAdsMainMenu() { messages.push_back("ShowAdsMainMenu"); }
    void CacheInterstitialNew() { messages.push_back("CacheInterstitialNew"); }
    void ShowVideoAdsAchievement() { messages.push_back("ShowVideoAdsAchievement"); }
    void ShowVideoAdsAchievement_rewarded() { messages.push_back("ShowVideoAdsAchievement_rewarded"); }
    void ShowVideoUAds() { messages.push_back("ShowVideoUAds"); }

    // Registers the type once and puts a fresh ad object into the engine, surviving scene loads.
    static eng::GameObject* install(eng::Engine& engine) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            eng::registerType<AdProbe>("AdProbe")
                .action("ShowAdsMainMenu", &AdProbe::ShowAdsMainMenu)
                .action("CacheInterstitialNew", &AdProbe::CacheInterstitialNew)
                .action("ShowVideoAdsAchievement", &AdProbe::ShowVideoAdsAchievement)
                .action("ShowVideoAdsAchievement_rewarded", &AdProbe::ShowVideoAdsAchievement_rewarded)
                .action("ShowVideoUAds", &AdProbe::ShowVideoUAds);
        }
        messages.clear();
        eng::GameObject* o = engine.createObject("AdObject");
        o->setTag("admob");
        o->addComponent<AdProbe>();
        engine.dontDestroyOnLoad(o);  // as the real ad object
        return o;
    }
};

}  // namespace gametest
