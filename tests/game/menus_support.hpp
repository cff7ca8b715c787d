#pragma once
// The shipped menu scenes at their build indices, with empty stand-ins for the scenes they open.
#include <string>

#include "engine/ui/button.hpp"
#include "game_fixture.hpp"

namespace gametest {

struct MenuFixture : GameFixture {
    static constexpr const char* kHub = "Menu Hub";
    MenuFixture() {
        config("probe.timeout_seconds", "0.2");
        auto empty = [](eng::Scene&) {};
        buildList({file(1, "Main Menu", "menus/main_menu.json"), file(2, "Main Menu New", "menus/main_menu_new.json"),
                   file(4, "Level Selection", "menus/level_selection.json"),
                   file(27, "Level_Selection_Update", "menus/level_selection_update.json"),
                   file(28, "Level_Selection_DriftMode", "menus/level_selection_drift.json"),
                   code(7, "Level 3", empty), code(16, "Level 12", empty), code(25, "Level 21", empty),
                   code(26, "Drift Mode", empty), code(29, "Free Mode", empty), code(30, "Free Mode Night", empty),
                   code(32, "Ring Run", empty)});
    }
    // An object of the active scene by path from a root, shown or not.
    eng::GameObject* at(const std::string& path) {
        eng::GameObject* o = engine.activeScene().findPath(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return o;
    }
    eng::GameObject* hub(const std::string& path) { return at(std::string(kHub) + "/" + path); }
    bool shown(const std::string& hubPath) { return hub(hubPath)->activeInHierarchy(); }
    // Clicks a button of the menu as a player would (nothing happens unless it is shown).
    void press(const std::string& hubPath) { hub(hubPath)->getComponent<eng::ui::Button>()->click(); }
    std::string scene() { return engine.activeScene().name(); }
    // Frames until the loading canvas has switched the scene in (it loads in the background).
    std::string loaded() {
        for (int i = 0; i < 300 && engine.find("loading screen canvas 2(Clone)"); ++i) frames(1);
        return scene();
    }
};

}  // namespace gametest
