/*
 * Loads fonts with stb_truetype and draws their glyphs into a growing atlas. load hands out one
 * shared Font per path; glyph measures and draws a character at a pixel size when it is first
 * asked for, gets room from that font's own atlas and caches the result. A font that fails to load
 * still gives metrics, advances and plain boxes, so text can be laid out without checking for
 * failure.
 */
#include "engine/ui/font.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <unordered_map>

#include "engine/core/log.hpp"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace eng::ui {

// ---------------------------------------------------------------- atlas

namespace {
constexpr int kAtlasWidth = 1024;
constexpr int kAtlasStartHeight = 256;
constexpr int kAtlasMaxHeight = 4096;
constexpr int kPad = 1;
}  // namespace

FontAtlas::FontAtlas() : width_(kAtlasWidth), height_(kAtlasStartHeight), pixels_(static_cast<std::size_t>(kAtlasWidth) * kAtlasStartHeight, 0) {}

// Packs glyphs left to right on shelves as high as their tallest glyph, kPad apart. At penX_ 1000
// a glyph 30 wide needs 1031 of 1024 pixels, so it starts a new shelf.
bool FontAtlas::allocate(int w, int h, int& x, int& y) {
    if (w <= 0 || h <= 0) return false;
    // The width never grows, so a glyph over 1022 pixels wide is refused before the pen moves.
    if (w + 2 * kPad > width_) return false;
    if (penX_ + w + kPad > width_) {  // next shelf
        penY_ += rowHeight_ + kPad;
        penX_ = kPad;
        rowHeight_ = 0;
    }
    while (penY_ + h + kPad > height_) {
        // The pen stays at this spot on refusal, so a lower glyph asked for later may still fit.
        if (height_ >= kAtlasMaxHeight) return false;
        // Same width, so growing only appends rows: glyphs already placed keep their pixels.
        height_ *= 2;
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
        ++revision_;
    }
    x = penX_;
    y = penY_;
    penX_ += w + kPad;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

// ---------------------------------------------------------------- font

struct Font::Impl {
    std::string path;
    // The font info points into these bytes rather than copying them, so they must stay unchanged
    // as long as a valid font is in use.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    bool valid = false;
    FontAtlas atlas;
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    bool atlasFullReported = false;

    float scale(int px) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(px)); }
};

namespace {
std::string& defaultFontPath() {
    static std::string p = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return p;
}

bool readFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "the file can't be opened";
        return false;
    }
    f.seekg(0, std::ios::end);
    std::streamoff size = f.tellg();
    // Also catches the -1 that tellg gives on failure.
    if (size < 12) {
        error = "the file is too short to be a font";
        return false;
    }
    if (size > 64LL * 1024 * 1024) {
        error = "the file is larger than 64 MiB";
        return false;
    }
    f.seekg(0);
    out.resize(static_cast<std::size_t>(size));
    if (!f.read(reinterpret_cast<char*>(out.data()), size)) {
        error = "the file can't be read";
        return false;
    }
    return true;
}

// Blank characters move the pen but get no box and take no atlas room.
bool isBlank(char32_t cp) { return cp == ' ' || cp == '\t' || cp == 0xA0 || cp == 0x3000 || (cp >= 0x2000 && cp <= 0x200B); }
}  // namespace

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;

const std::string& Font::defaultPath() { return defaultFontPath(); }
void Font::setDefaultPath(std::string path) { defaultFontPath() = std::move(path); }

std::shared_ptr<Font> Font::load(const std::string& requested) {
    static std::map<std::string, std::shared_ptr<Font>> cache;
    // The resolved path is the cache key, so an empty name and the default path share one font.
    const std::string& path = requested.empty() ? defaultPath() : requested;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;

    std::shared_ptr<Font> font(new Font());
    Impl& f = *font->impl_;
    f.path = path;
    std::string error;
    if (readFile(path, f.data, error)) {
        int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
        if (offset < 0 || static_cast<std::size_t>(offset) >= f.data.size())
            error = "it is not a TrueType or OpenType font";
        else if (!stbtt_InitFont(&f.info, f.data.data(), offset))
            error = "its tables are damaged";
        else
            f.valid = true;
    }
    if (!f.valid) {
        log::error("Font '", path, "' couldn't be loaded: ", error, "; texts using it show plain boxes");
        f.data.clear();
    }
    // Failures are cached too: a bad path is logged once, and later loads return the same box font
    // without trying the file again.
    cache[path] = font;
    return font;
}

bool Font::valid() const { return impl_->valid; }
const std::string& Font::path() const { return impl_->path; }
const FontAtlas& Font::atlas() const { return impl_->atlas; }

FontMetrics Font::metrics(int px) const {
    if (!impl_->valid) return {0.8f * px, -0.2f * px, 0};
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &g);
    float s = impl_->scale(px);
    return {a * s, d * s, g * s};
}

float Font::kerning(char32_t left, char32_t right, int px) const {
    if (!impl_->valid) return 0;
    int k = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right));
    return k * impl_->scale(px);
}

// Entries are never erased and unordered_map keeps its elements in place when it grows, so the
// returned reference lasts as long as the font.
const Glyph& Font::glyph(char32_t cp, int px) {
    Impl& f = *impl_;
    // The size fills the low 16 bits and the character sits above them: 'A' (65) at 16 px gives 65
    // * 65536 + 16 = 4259856.
    std::uint64_t key = (static_cast<std::uint64_t>(cp) << 16) | static_cast<std::uint64_t>(px & 0xFFFF);
    auto it = f.glyphs.find(key);
    if (it != f.glyphs.end()) return it->second;

    Glyph g;
    if (!f.valid) {
        g.advance = 0.6f * px;
        // At 20 px this is a box 10 wide and 14 high, inside an advance of 12.
        if (!isBlank(cp)) g.box = {0.05f * px, 0, 0.5f * px, 0.7f * px};
        return f.glyphs.emplace(key, g).first->second;
    }
    float s = f.scale(px);
    int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));  // 0: the font's missing-glyph box
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    g.advance = adv * s;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, index, s, s, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w > 0 && h > 0 && !isBlank(cp)) {
        // The bitmap box has y pointing down, while g.box has it up from the baseline. With y0 =
        // -12 and y1 = 3 the box starts at -3 and is 15 high.
        g.box = {static_cast<float>(x0), static_cast<float>(-y1), static_cast<float>(w), static_cast<float>(h)};
        int ax = 0, ay = 0;
        if (f.atlas.allocate(w, h, ax, ay)) {
            // Draws straight into the atlas; the atlas width as stride makes each glyph row land
            // one atlas row further on.
            stbtt_MakeGlyphBitmap(&f.info, f.atlas.row(ay) + ax, w, h, f.atlas.width(), s, s, index);
            f.atlas.touched();
            g.atlasX = ax;
            g.atlasY = ay;
            g.atlasW = w;
            g.atlasH = h;
        } else if (!f.atlasFullReported) {
            // One report per font, whichever cause comes first, as text would otherwise log for
            // each new glyph.
            f.atlasFullReported = true;
            if (w + 2 * kPad > f.atlas.width())
                log::error("Font '", f.path, "': a glyph ", w, " pixels wide does not fit the glyph atlas; it is not drawn");
            else
                log::error("Font '", f.path, "': the glyph atlas is full; further glyphs are not drawn");
        }
    }
    // A glyph that found no room is cached as well: it keeps its advance and box, and isn't tried
    // again.
    return f.glyphs.emplace(key, g).first->second;
}

}  // namespace eng::ui
