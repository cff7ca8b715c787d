#pragma once
// TrueType fonts rasterised with stb_truetype into one glyph atlas per font file. The atlas is a
// single-channel coverage bitmap (one byte per pixel, row 0 at the top) that a renderer uploads
// as an alpha texture whenever revision() moved on. Glyphs are rasterised the first time a text
// asks for them at a given pixel size.
//
// A font file that is missing or broken is reported once in the log; the font then lays text out
// with plain box glyphs (no atlas pixels), so texts still get one quad per character.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/geometry.hpp"

namespace eng::ui {

struct Glyph {
    float advance = 0;
    Rect box;  // ink box relative to the pen on the baseline, y up; zero size for blanks
    int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // its pixels in the atlas (none: 0 x 0)
};

struct FontMetrics {
    float ascent = 0;   // above the baseline
    float descent = 0;  // below it (negative)
    float lineGap = 0;
};

class FontAtlas {
public:
    FontAtlas();
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Moves on whenever pixels are added or the atlas grows.
    std::uint64_t revision() const { return revision_; }
    // Finds room for a w x h block; the atlas grows taller when full (up to 4096 rows).
    bool allocate(int w, int h, int& x, int& y);
    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
    void touched() { ++revision_; }

private:
    int width_, height_;
    std::vector<std::uint8_t> pixels_;
    int penX_ = 1, penY_ = 1, rowHeight_ = 0;
    std::uint64_t revision_ = 0;
};

class Font {
public:
    // The font in `path` (empty: the default font), loaded once and shared. Never nullptr.
    static std::shared_ptr<Font> load(const std::string& path);
    // DejaVu Sans from the system's font folder unless set otherwise.
    static const std::string& defaultPath();
    static void setDefaultPath(std::string path);

    ~Font();
    bool valid() const;
    const std::string& path() const;
    // Sizes are em sizes in pixels (a 20 px font has a 20 px em square).
    FontMetrics metrics(int pixelSize) const;
    const Glyph& glyph(char32_t codepoint, int pixelSize);
    float kerning(char32_t left, char32_t right, int pixelSize) const;
    const FontAtlas& atlas() const;

private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng::ui
