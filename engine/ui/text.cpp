/*
 * Turns a string into glyph quads in stages: rasterise the glyphs, break and measure the lines in
 * pixel space, then emit vertices scaled back to canvas units. Each build saves a key of its
 * inputs, and inputsChanged compares that with a fresh one to tell whether the mesh is stale. The
 * key includes the on-screen pixel size, so a change of scale alone can call for a rebuild.
 */
#include "engine/ui/text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/utf8.hpp"

namespace eng::ui {

namespace {
bool isBreak(char32_t c) { return c == '\n' || c == '\r'; }
// No-break space (0xA0) counts too, so a line can also wrap after one.
bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }

struct Placed {
    char32_t cp;
    float x;  // pen position on its line
    // Points at the font's glyph, so populateMesh holds the font by shared_ptr until the quads are
    // built.
    const Glyph* glyph;
};
struct Line {
    std::vector<Placed> items;
    float width = 0;  // up to the end of the last non-blank character
};
}  // namespace

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    markVerticesDirty();
}

float Text::screenScale() const {
    // The determinant is the area scale, so its root is the length scale: 2 by 2 gives 4, then 2.
    float s = std::sqrt(std::fabs(localToScreen().determinant()));
    return std::isfinite(s) && s > 0.05f ? s : 1.0f;
}

int Text::pixelSize() const {
    float s = std::isfinite(fontSize) ? std::clamp(fontSize, 1.0f, 300.0f) : 14.0f;
    return static_cast<int>(std::clamp(std::lround(s * screenScale()), 1L, 600L));
}

std::shared_ptr<Font> Text::fontAsset() const { return Font::load(font); }

int Text::characterCount() const {
    int n = 0;
    for (char32_t c : decodeUtf8(text_)) n += !isBreak(c);
    return n;
}

Text::Key Text::currentKey() const {
    Key k;
    k.text = text_;
    k.font = font;
    k.px = pixelSize();
    k.alignment = alignment;
    k.lineSpacing = lineSpacing;
    k.overflow = horizontalOverflow;
    // Atlas growth changes texture coordinates already written, so the height counts as an input
    // even when no field of the text changed.
    k.atlasHeight = fontAsset()->atlas().height();
    return k;
}

bool Text::inputsChanged() { return !(currentKey() == built_); }

void Text::populateMesh(std::vector<UIVertex>& out, const Rect& area) {
    std::shared_ptr<Font> f = fontAsset();
    const int px = pixelSize();
    // Laid out in screen pixels at the rasterised size, then brought back to canvas units, so
    // glyphs land on whole pixels of their own size however large the window is.
    const float toPx = static_cast<float>(px) / (std::isfinite(fontSize) ? std::clamp(fontSize, 1.0f, 300.0f) : 14.0f);
    const float toUnits = 1.0f / toPx;
    const Rect rect{area.x * toPx, area.y * toPx, area.width * toPx, area.height * toPx};
    const std::u32string cps = decodeUtf8(text_);
    auto glyphFor = [&](char32_t c) -> const Glyph& { return f->glyph(c == '\t' ? U' ' : c, px); };
    auto advanceOf = [&](char32_t c) { return c == '\t' ? glyphFor(c).advance * 4 : glyphFor(c).advance; };

    // Rasterise first: the atlas may grow, which changes every texture coordinate.
    for (char32_t c : cps)
        if (!isBreak(c)) glyphFor(c);

    const bool wrap = horizontalOverflow == HorizontalOverflow::Wrap && rect.width > 0;
    std::vector<Line> lines(1);
    float pen = 0;
    int breakAt = -1;  // index in the current line just after its last blank
    char32_t prev = 0;
    for (char32_t c : cps) {
        if (c == '\r') continue;
        if (c == '\n') {
            lines.emplace_back();
            pen = 0;
            breakAt = -1;
            prev = 0;
            continue;
        }
        const Glyph& g = glyphFor(c);
        float kern = prev ? f->kerning(prev, c, px) : 0.0f;
        float adv = advanceOf(c);
        Line* line = &lines.back();
        // Blanks never wrap, so trailing ones may run past the rect. An empty line accepts its
        // first character whatever its width, which keeps a very narrow rect from producing
        // endless empty lines. The small tolerance absorbs rounding when a line fits exactly.
        if (wrap && !isBlank(c) && !line->items.empty() && pen + kern + adv > rect.width + 1e-3f) {
            Line next;
            if (breakAt > 0 && breakAt < static_cast<int>(line->items.size())) {
                // Moves the unfinished word down. With 10 px characters and a 45 px rect, "ab cd"
                // overflows at d: breakAt is 3, shift is 30, c moves from x 30 to 0 and the pen
                // from 40 to 10.
                float shift = line->items[static_cast<std::size_t>(breakAt)].x;
                for (std::size_t i = static_cast<std::size_t>(breakAt); i < line->items.size(); ++i) {
                    Placed p = line->items[i];
                    p.x -= shift;
                    next.items.push_back(p);
                }
                line->items.resize(static_cast<std::size_t>(breakAt));
                pen -= shift;
            } else {
                // Either the previous character was a blank, or the line has no blank and the word
                // is split here.
                pen = 0;
            }
            lines.push_back(std::move(next));
            // push_back may move the lines in memory, so the pointer is taken again.
            line = &lines.back();
            breakAt = -1;
            kern = line->items.empty() ? 0.0f : kern;
        }
        line->items.push_back({c, pen + kern, &g});
        pen += kern + adv;
        if (isBlank(c)) breakAt = static_cast<int>(line->items.size());
        prev = c;
    }
    for (Line& l : lines) {
        l.width = 0;
        // Trailing blanks add nothing to the width, so centred and right-aligned lines align by
        // their visible characters.
        for (const Placed& p : l.items)
            if (!isBlank(p.cp)) l.width = std::max(l.width, p.x + p.glyph->advance);
    }

    const FontMetrics m = f->metrics(px);
    const float lineHeight = (m.ascent - m.descent + m.lineGap) * lineSpacing;
    // The last line adds no gap: ascent 10, descent -3, gap 1 and spacing 1 make lineHeight 14,
    // and two lines take 13 + 14 = 27.
    const float block = (m.ascent - m.descent) + static_cast<float>(lines.size() - 1) * lineHeight;
    // TextAnchor lists its values row by row in threes: LowerCenter is 7, giving column 1 and row
    // 2.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + block * 0.5f : rect.y + block;

    const FontAtlas& atlas = f->atlas();
    const float aw = static_cast<float>(atlas.width()), ah = static_cast<float>(atlas.height());
    out.reserve(static_cast<std::size_t>(characterCount()) * 6);
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& l = lines[li];
        float baseline = top - m.ascent - static_cast<float>(li) * lineHeight;
        float startX = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - l.width) * 0.5f : rect.xMax() - l.width;
        for (const Placed& p : l.items) {
            const Glyph& g = *p.glyph;
            float x = startX + p.x;
            float x0 = x + g.box.x, x1 = x + g.box.xMax();
            float y0 = baseline + g.box.y, y1 = baseline + g.box.yMax();
            float u0 = g.atlasX / aw, u1 = (g.atlasX + g.atlasW) / aw;
            // Texture v grows downwards while y grows upwards, so v0 is paired with the top edge
            // y1.
            float v0 = g.atlasY / ah, v1 = (g.atlasY + g.atlasH) / ah;
            x0 *= toUnits, x1 *= toUnits, y0 *= toUnits, y1 *= toUnits;
            UIVertex tl{{x0, y1, 0}, {u0, v0}, color};
            UIVertex tr{{x1, y1, 0}, {u1, v0}, color};
            UIVertex br{{x1, y0, 0}, {u1, v1}, color};
            UIVertex bl{{x0, y0, 0}, {u0, v1}, color};
            out.insert(out.end(), {tl, tr, br, br, bl, tl});
        }
    }
    built_ = currentKey();  // after layout: the atlas may have grown meanwhile
}

}  // namespace eng::ui
