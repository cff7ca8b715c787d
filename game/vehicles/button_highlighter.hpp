#pragma once
// Marks the active control scheme's button on a panel showing both scheme buttons: the active
// one red, the other white. Checks the stored scheme each time the panel is shown.
#include "engine/core/api.hpp"

namespace game {

class buttonHighlighter : public eng::Component {
public:
    eng::Ref<eng::GameObject> arrowButton;
    eng::Ref<eng::GameObject> tiltButton;

    void onEnable() override { HighlightChecker(); }
    void HighlightChecker();
    void ArrowHighlighter();
    void TiltHighlighter();
    static void registerType();

private:
    void paint(eng::Ref<eng::GameObject>& red, eng::Ref<eng::GameObject>& white);
};

}  // namespace game
