#pragma once
// The level's opening texts: the task panel states the goal of the scene's build index, the tip
// panel shows one of four driving tips drawn at random each time it opens.
#include <optional>
#include <string>

#include "engine/core/api.hpp"
#include "engine/core/registry.hpp"

namespace eng::ui {
class Text;
}

namespace game {

class LevelsManagement;

class LevelInfoPanelTextMgt : public eng::Component {
public:
    eng::Ref<eng::ui::Text> LevelInfoText;
    eng::Ref<LevelsManagement> _levelsManagement;

    // The task of a build index, exactly as shown; none where the scene's text stays (and for the
    // drift scene, whose text needs its controller).
    static std::optional<std::string> taskText(int buildIndex);
    static constexpr const char* kDriftTask = "HEY DRIVER! YOUR DRIFT TARGET IS ";

    // The panel's confirm action: close it and let the game run at normal speed.
    void OKforInfo();

    void onEnable() override;
    static void registerType();

private:
    void driftTask();
};

class LevelInfoPanelTextM : public eng::Component {
public:
    static constexpr int kTips = 4;

    eng::Ref<eng::ui::Text> LevelInfoText;
    int randomNumber = 0;

    // Tip 1 to 4; empty outside.
    static const char* tip(int number);

    void onEnable() override;
    static void registerType();
};

}  // namespace game
