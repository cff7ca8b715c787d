/*
 * Reads the stored control mode and paints the two scheme buttons to match. Both public
 * highlighters go through paint with the buttons swapped, so one call always sets both colours.
 * They change colours only; the stored mode is not written here.
 */
#include "game/vehicles/button_highlighter.hpp"

#include "engine/core/registry.hpp"
#include "engine/ui/image.hpp"
#include "game/flow/stored_progress.hpp"

namespace game {

void buttonHighlighter::HighlightChecker() {
    // An unset mode, or one other than these two, leaves both buttons in the colours they already
    // have.
    std::string mode = eng::Prefs::getString(keys::GameMode, "");
    if (mode == "Tilt") TiltHighlighter();
    else if (mode == "Button") ArrowHighlighter();
}

void buttonHighlighter::TiltHighlighter() { paint(tiltButton, arrowButton); }
void buttonHighlighter::ArrowHighlighter() { paint(arrowButton, tiltButton); }

void buttonHighlighter::paint(eng::Ref<eng::GameObject>& red, eng::Ref<eng::GameObject>& white) {
    auto colour = [](eng::Ref<eng::GameObject>& button, eng::Color c) {
        // A missing button is skipped silently and the other one is still painted.
        if (!button) return;
        if (auto* image = button->getComponent<eng::ui::Image>()) image->color = c;
        else eng::log::warn("buttonHighlighter: '", button->name(), "' has no Image to colour");
    };
    colour(red, {1, 0, 0, 1});
    colour(white, {1, 1, 1, 1});
}

void buttonHighlighter::registerType() {
    eng::registerType<buttonHighlighter>("buttonHighlighter")
        .field("arrowButton", &buttonHighlighter::arrowButton)
        .field("tiltButton", &buttonHighlighter::tiltButton)
        .action("HighlightChecker", &buttonHighlighter::HighlightChecker)
        .action("ArrowHighlighter", &buttonHighlighter::ArrowHighlighter)
        .action("TiltHighlighter", &buttonHighlighter::TiltHighlighter);
}

}  // namespace game
