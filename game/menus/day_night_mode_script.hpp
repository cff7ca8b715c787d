#pragma once
// The free-roam choice in the main menu: day, night or free drift, each through the loading canvas.
#include "engine/core/api.hpp"
#include "engine/ui/image.hpp"

namespace game {

class DayNightModeScript : public eng::Component {
public:
    static eng::Ref<DayNightModeScript> _instance;  // the main menu's FreeMode shows our panel
    eng::Ref<eng::GameObject> dayNightPanel;
    eng::Ref<eng::ui::Image> img;  // not driven

    void awake() override;
    void start() override;
    void dayMode();
    void nightMode();
    void DrfitMode();
    void back();
    void ShowVideoAds();
    void showad();
    static void registerType();
};

}  // namespace game
