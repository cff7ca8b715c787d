/*
 * Repaints a control's image when its button goes down or up, by comparing the button's state with
 * the one last painted.
 */
#include "game/vehicles/pressed_tint.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"

namespace game {

void PressedTint::start() {
    button_ = gameObject().getComponent<eng::ui::Button>();
    image_ = gameObject().getComponent<eng::ui::Image>();
    if (!button_ || !image_) eng::log::warn("PressedTint: '", gameObject().name(), "' needs a Button and an Image");
    // Taken once, so release restores this colour even if other code has recoloured the image
    // since.
    if (image_) normal_ = image_->color;
}

void PressedTint::update() {
    if (!button_ || !image_) return;
    bool pressed = button_->isPressed();
    if (pressed == shown_) return;
    shown_ = pressed;
    const eng::Color& c = normal_;
    // A channel of 0.8 at shade 0.55 becomes 0.44; alpha is set to 1 and not scaled.
    image_->color = pressed ? eng::Color{c.r * pressedShade, c.g * pressedShade, c.b * pressedShade, 1} : normal_;
}

void PressedTint::registerType() {
    eng::registerType<PressedTint>("PressedTint").field("pressedShade", &PressedTint::pressedShade);
}

}  // namespace game
