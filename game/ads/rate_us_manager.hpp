#pragma once
// The main menu's rate prompt. It shows itself only while "RatePopUp" is 10; accepting sets the
// counter to 1, and every main-menu start adds 1 until it is 10 again. "Never" stores -1 in
// "NUMOFLEVELPLAYED" and the prompt stays hidden from then on.
#include <string>

#include "engine/core/api.hpp"
#include "engine/ui/button.hpp"

namespace game {

class RateUsManager : public eng::Component {
public:
    static constexpr int kNever = -1;
    int NumberOfLevelPlayedToShowRateUs = 30;
    std::string androidStoreUrl;  // from the build settings when empty
    std::string iosStoreUrl;
    std::string acceptUrl;
    // Bound by the scene; the script never drives them.
    eng::Ref<eng::ui::Button> yesButton;
    eng::Ref<eng::ui::Button> laterButton;
    eng::Ref<eng::ui::Button> neverButton;
    eng::Ref<eng::GameObject> canvasGroup;

    void awake() override;
    void OnClickedYes();
    void OnClickedLater();
    void OnClickedNever();
    void CheckIfPromptRateDialogue();
    static void registerType();
};

}  // namespace game
