/*
 * Walks the active objects under each root canvas and appends their meshes, moved to screen space,
 * to the draw list, then puts the focus ring on top. Text meshes also need a snapshot of their
 * font's atlas, which is cached between builds and replaced when the font's revision changes. The
 * list is appended to and not cleared here, so the caller decides what it already holds.
 */
#include "engine/render/ui_overlay.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/engine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/navigation.hpp"
#include "engine/ui/text.hpp"

namespace eng {

std::shared_ptr<const UiAtlas> UiOverlay::atlasFor(const std::shared_ptr<ui::Font>& font) {
    if (!font || !font->valid()) return nullptr;
    const ui::FontAtlas& src = font->atlas();
    CachedAtlas& c = atlases_[font.get()];
    // The cache is keyed by the font's address, which a later font may reuse once the first is
    // gone. The expired weak pointer tells the two apart even if their revisions match.
    if (c.atlas && !c.font.expired() && c.revision == src.revision()) return c.atlas;
    auto a = std::make_shared<UiAtlas>();
    a->width = src.width();
    a->height = src.height();
    a->channels = 1;
    a->pixels = src.pixels();
    a->source = reinterpret_cast<std::uintptr_t>(font.get());
    // On failure the entry keeps its previous contents. A replaced atlas stays alive as long as
    // some batch still shares it.
    if (!a->finish()) return nullptr;
    c.font = font;
    c.revision = src.revision();
    c.atlas = std::move(a);
    return c.atlas;
}

namespace {
// A ring around the widget the keyboard or gamepad focus is on, over everything else.
void drawFocusRing(UiDrawList& out) {
    ui::UiFrame f;
    if (!ui::focusedFrame(f)) return;
    std::array<Vec2, 4> c = ui::corners(f.rect, f.toScreen);
    // The transform may rotate the widget, so the ring follows the upright box around its four
    // corners.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const float t = 4, gap = 3;
    const Color ring{1, 1, 1, 0.95f};
    // The ring lies outside the widget: edges at x 100 and 200 become 93 and 207, leaving a 3
    // pixel gap inside a 4 pixel band.
    x0 -= gap + t, y0 -= gap + t, x1 += gap + t, y1 += gap + t;
    out.addRect(x0, y0, x1 - x0, t, ring);
    out.addRect(x0, y1 - t, x1 - x0, t, ring);
    // The side bars stop short of the top and bottom bars, because the colour is slightly
    // transparent and overlapping corners would blend twice.
    out.addRect(x0, y0 + t, t, y1 - y0 - 2 * t, ring);
    out.addRect(x1 - t, y0 + t, t, y1 - y0 - 2 * t, ring);
}
}  // namespace

void UiOverlay::build(const Engine& engine, UiDrawList& out) {
    std::vector<ui::Canvas*> canvases;
    engine.forEachObject(
        [&](GameObject& o) {
            // A nested canvas is not collected: its graphics are reached by the walk from its
            // root, and collecting it as well would draw them twice.
            for (ui::Canvas* c : o.getComponents<ui::Canvas>())
                if (c->isActiveAndEnabled() && c->isRoot()) canvases.push_back(c);
        },
        false);
    // The sort must be stable to keep canvases of equal sortOrder in the order they were found.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const ui::Canvas* a, const ui::Canvas* b) { return a->sortOrder < b->sortOrder; });

    for (ui::Canvas* canvas : canvases) {
        std::vector<GameObject*> stack{&canvas->gameObject()};
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping the object before its children are pushed hides the whole subtree.
            if (!o->activeSelf()) continue;
            for (ui::Graphic* g : o->getComponents<ui::Graphic>()) {
                if (!g->isActiveAndEnabled()) continue;
                const auto& mesh = g->mesh();  // may rasterise glyphs, so before the atlas is read
                if (mesh.empty()) continue;
                std::shared_ptr<const UiAtlas> atlas;
                if (auto* text = dynamic_cast<ui::Text*>(g)) {
                    atlas = atlasFor(text->fontAsset());
                    if (!atlas) continue;  // a broken font has no pixels to show
                }
                bool anyVisible = false;
                for (const auto& v : mesh) anyVisible |= v.color.a > 0;
                if (!anyVisible) continue;
                ui::Affine2 toScreen = g->localToScreen();
                scratch_.clear();
                scratch_.reserve(mesh.size());
                for (const auto& v : mesh)
                    scratch_.push_back(UiVertex{toScreen.apply({v.position.x, v.position.y}), v.uv, v.color});
                out.addTriangles(atlas, scratch_.data(), scratch_.size());
            }
            // Children in hierarchy order: pushed last to first.
            const auto& kids = o->children();
            // The stack pops the last one pushed, so for children A and B, A and everything below
            // it are drawn before B, and B covers them.
            for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
        }
    }
    drawFocusRing(out);
    // Entries of destroyed fonts are dropped after each build, so the map does not grow as fonts
    // come and go.
    for (auto it = atlases_.begin(); it != atlases_.end();)
        it = it->second.font.expired() ? atlases_.erase(it) : std::next(it);
}

}  // namespace eng
