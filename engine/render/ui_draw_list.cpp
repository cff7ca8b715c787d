/*
 * Collects the overlay's triangles into batches that each use one atlas, or none for plain colour.
 * Rectangles and images end up in addRect, glyphs in addTriangles, and both append through
 * batchFor, so the order of the calls is the order of drawing. Bad geometry and invalid atlases
 * are turned away before a batch is opened for them.
 */
#include "engine/render/ui_draw_list.hpp"

#include <atomic>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {

namespace {
std::atomic<std::uint64_t> nextAtlasId{1};
}

bool UiAtlas::valid() const {
    return width > 0 && height > 0 && (channels == 1 || channels == 4) &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                static_cast<std::size_t>(channels);
}

bool UiAtlas::finish() {
    // Ids start at 1, so an atlas that still has id 0 never went through here. A failed atlas uses
    // up an id too.
    id = nextAtlasId.fetch_add(1);
    if (!valid()) {
        log::error("UI atlas ", width, "x", height, "x", channels, " has ", pixels.size(),
                   " bytes of pixels; it will not be drawn");
        return false;
    }
    return true;
}

// Only the last batch is compared, so atlases A, B, A give three batches. The reference holds
// until the next batch is added.
UiBatch& UiDrawList::batchFor(const std::shared_ptr<const UiAtlas>& atlas) {
    // Consecutive items with the same atlas share a batch; order between atlases is kept.
    if (batches_.empty() || batches_.back().atlas != atlas) batches_.push_back(UiBatch{atlas, {}});
    return batches_.back();
}

void UiDrawList::addRect(float x, float y, float w, float h, const Color& color) {
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes.
    if (!(w > 0) || !(h > 0) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return;
    auto& v = batchFor(nullptr).vertices;
    UiVertex a{{x, y}, {0, 1}, color}, b{{x + w, y}, {1, 1}, color};
    UiVertex c{{x + w, y + h}, {1, 0}, color}, d{{x, y + h}, {0, 0}, color};
    v.insert(v.end(), {a, b, c, a, c, d});
}

void UiDrawList::addImage(float x, float y, float w, float h, const Color& color, float fillAmount) {
    // A width of 200 at 0.25 draws 50 pixels; 0 or a non-finite amount gives zero width, which
    // addRect drops.
    float f = std::isfinite(fillAmount) ? clamp01(fillAmount) : 0.0f;
    addRect(x, y, w * f, h, color);
}

void UiDrawList::addTriangles(const std::shared_ptr<const UiAtlas>& atlas, const UiVertex* vertices,
                              std::size_t count) {
    if (atlas && !atlas->valid()) {
        log::error("UI triangles refer to an invalid atlas (id ", atlas->id, "); not drawn");
        return;
    }
    if (count % 3 != 0) {
        log::warn("UI triangles: ", count, " vertices is not a multiple of 3; the last ", count % 3, " dropped");
        count -= count % 3;
    }
    if (count == 0 || !vertices) return;
    auto& v = batchFor(atlas).vertices;
    v.insert(v.end(), vertices, vertices + count);
}

}  // namespace eng
