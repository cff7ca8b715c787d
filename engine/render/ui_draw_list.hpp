#pragma once
// What the renderer draws over the 3D view: coloured rectangles and textured glyph quads, in
// screen pixels with the origin at the bottom left (y up), drawn in the order they were added.
// The UI module fills one each frame; the renderer never looks at UI components itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.hpp"

namespace eng {

// A texture for glyphs: 1 channel (coverage, tints the vertex colour's alpha) or 4 (RGBA, tints
// the whole colour). Row 0 is the top of the image and v = 0 samples it. Immutable once shared:
// a changed atlas is a new one (new id), so the renderer can cache its texture by id.
struct UiAtlas {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint8_t> pixels;  // width * height * channels bytes, rows top to bottom
    std::uint64_t id = 0;
    // What the atlas shows (e.g. one font's glyphs), 0 for none: a newer atlas of the same
    // source may take over the texture of an older one no longer drawn.
    std::uint64_t source = 0;

    // Assigns a fresh id; false (and logged) when the size and the pixel count disagree.
    bool finish();
    bool valid() const;
};

struct UiVertex {
    Vec2 position;  // pixels, bottom left origin
    Vec2 uv;
    Color color;
};

// Triangles sharing one atlas (none: plain colour).
struct UiBatch {
    std::shared_ptr<const UiAtlas> atlas;
    std::vector<UiVertex> vertices;  // three per triangle
};

class UiDrawList {
public:
    // A plain rectangle (x, y of its bottom left corner).
    void addRect(float x, float y, float w, float h, const Color& color);
    // An image filled horizontally from the left to `fillAmount` (0..1) of its width.
    void addImage(float x, float y, float w, float h, const Color& color, float fillAmount = 1);
    // Textured triangles, six vertices per glyph quad; `count` must be a multiple of 3 (a ragged
    // tail is dropped, logged). An invalid atlas draws nothing (logged).
    void addTriangles(const std::shared_ptr<const UiAtlas>& atlas, const UiVertex* vertices, std::size_t count);

    const std::vector<UiBatch>& batches() const { return batches_; }
    bool empty() const { return batches_.empty(); }
    void clear() { batches_.clear(); }

private:
    UiBatch& batchFor(const std::shared_ptr<const UiAtlas>& atlas);
    std::vector<UiBatch> batches_;
};

}  // namespace eng
