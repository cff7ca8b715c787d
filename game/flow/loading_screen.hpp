#pragma once
// The loading canvas: loads a scene in the background and fills its progress bar. It lives
// until the loaded scene replaces the scene that created it.
#include <memory>
#include <string>

#include "engine/core/api.hpp"
#include "engine/ui/image.hpp"

namespace game {

class LoadingScreen : public eng::Component {
public:
    eng::Ref<eng::ui::Image> progressBar;

    // The named message "LoadLevel".
    void LoadLevel(std::string sceneindex);
    static void registerType();

    // What the selection screens and result panels do: a fresh copy of the loading-canvas
    // template, sent "LoadLevel" with the scene. False (logged) without the template.
    static bool open(const std::string& sceneName, const char* templateName = kCanvas2);
    static constexpr const char* kCanvas2 = "loading screen canvas 2";
    static constexpr const char* kCanvas = "loading screen canvas";  // the mission selection's

private:
    eng::Routine loadRoutine(std::string sceneName);
};

}  // namespace game
