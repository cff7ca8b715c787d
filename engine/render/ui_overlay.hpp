#pragma once
// Turns the UI module's graphics into the renderer's overlay list: every shown Graphic under a
// root Canvas, canvases by sort order (ties in hierarchy order), graphics in hierarchy order
// within one. Images draw as coloured quads (their mesh already holds the fill amount; sprites
// have no pictures yet and draw in their colour); texts draw their glyph quads with their
// font's atlas.
#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/ui_draw_list.hpp"

namespace eng {
class Engine;
namespace ui {
class Font;
}

class UiOverlay {
public:
    void build(const Engine& engine, UiDrawList& out);

private:
    std::shared_ptr<const UiAtlas> atlasFor(const std::shared_ptr<ui::Font>& font);
    struct CachedAtlas {
        std::weak_ptr<ui::Font> font;
        std::uint64_t revision = 0;
        std::shared_ptr<const UiAtlas> atlas;
    };
    // A copy of each font's atlas, refreshed when the font adds glyphs.
    std::map<const ui::Font*, CachedAtlas> atlases_;
    std::vector<UiVertex> scratch_;
};

}  // namespace eng
