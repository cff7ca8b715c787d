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

private:
    eng::Routine loadRoutine(std::string sceneName);
};

}  // namespace game
