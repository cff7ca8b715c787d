#pragma once
// Shows that an on-screen control is held: while its Button is pressed, its Image turns darker
// and opaque (its colour times pressedShade; the white label stays readable), and gets its own
// colour back on release. Pedals are held, not clicked, so the player needs to see which are down.
#include "engine/core/api.hpp"
#include "engine/core/math.hpp"

namespace eng::ui {
class Button;
class Image;
}  // namespace eng::ui

namespace game {

class PressedTint : public eng::Component {
public:
    float pressedShade = 0.55f;

    void start() override;
    void update() override;
    static void registerType();

private:
    eng::Ref<eng::ui::Button> button_;
    eng::Ref<eng::ui::Image> image_;
    eng::Color normal_;
    bool shown_ = false;
};

}  // namespace game
