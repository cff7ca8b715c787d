/*
 * Paints the tiling surface textures from formulas. paintMaterial walks the texels and asks one
 * painter per material for the colour at (u, v); the painters lay markings and grain over a base
 * varied by fbm, which sums octaves of noise built on hash. Coordinates and fixed seeds decide
 * everything, so the same material and size give the same pixels. Periodic patterns fit a whole
 * number of times into the tile, so a change to their frequencies must keep them whole.
 */
#include "engine/render/material.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/math.hpp"

namespace eng {

const std::vector<std::string>& materialNames() {
    static const std::vector<std::string> names{"none", "asphalt", "stripes", "grass", "concrete", "water"};
    return names;
}

namespace {

float hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps on overflow by definition, where the same products in int would be
    // undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

// Smooth value noise that wraps every `period` cells, so the texture tiles seamlessly.
float noise(float x, float y, int period, int seed) {
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // The double modulo also wraps negative cells: with period 4, -1 becomes 3 and 4 becomes 0, so
    // the right edge blends towards the values the left edge starts from.
    auto at = [&](int i, int j) { return hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // These weights flatten out at both ends of a cell, which hides the lattice lines that
    // straight blending would show.
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Octaves of noise over the unit square (u, v in 0..1), 0..1.
float fbm(float u, float v, int base, int octaves, int seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = base;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise(u * static_cast<float>(period), v * static_cast<float>(period), period, seed + o);
        norm += amp;
        amp *= 0.5f;
        // Frequency and wrap period double together, so every octave still closes at the tile's
        // edge.
        period *= 2;
    }
    // Dividing by the summed weights restores the 0..1 range: three octaves add up to 0.875. At
    // least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb shade(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
bool within(float x, float lo, float hi) { return x >= lo && x <= hi; }

Rgb asphalt(float u, float v) {
    float n = fbm(u, v, 16, 3, 11);
    // One value per cell of a 512 x 512 grid; those above 0.93, about 7 in 100, become bright
    // specks.
    float grit = hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 5);
    Rgb c = shade({0.24f, 0.25f, 0.27f}, 0.8f + 0.35f * n + (grit > 0.93f ? 0.25f : 0.0f));
    const Rgb paint{0.92f, 0.92f, 0.88f};
    if (within(u, 0.045f, 0.075f) || within(u, 0.925f, 0.955f)) c = mix(c, paint, 0.9f);        // edge lines
    if (within(u, 0.488f, 0.512f) && std::fmod(v, 1.0f) < 0.45f) c = mix(c, {0.95f, 0.78f, 0.2f}, 0.9f);  // dashes
    return c;
}

Rgb stripes(float u, float v) {
    float n = fbm(u, v, 8, 3, 21);
    Rgb c = shade({0.72f, 0.70f, 0.66f}, 0.85f + 0.25f * n);
    if (std::fmod(v * 8.0f, 1.0f) < 0.12f) c = shade(c, 0.8f);  // grip grooves across the deck
    if (u < 0.12f || u > 0.88f) {
        // Adding u and v slants the bands. At u = 0.05, v = 0 gives 0.3, yellow, and v = 0.05
        // gives 0.6, dark. The result replaces the deck colour, grooves included.
        bool yellow = std::fmod((u + v) * 6.0f, 1.0f) < 0.5f;  // hazard chevrons along both edges
        c = yellow ? Rgb{0.95f, 0.72f, 0.1f} : Rgb{0.12f, 0.12f, 0.13f};
        c = shade(c, 0.9f + 0.15f * n);
    }
    return c;
}

Rgb grass(float u, float v) {
    float n = fbm(u, v, 4, 5, 31);
    float blades = hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 7);
    Rgb c = mix({0.28f, 0.47f, 0.2f}, {0.45f, 0.62f, 0.27f}, n);
    return shade(c, 0.88f + 0.2f * blades);
}

Rgb concrete(float u, float v) {
    float n = fbm(u, v, 8, 4, 41);
    Rgb c = shade({0.68f, 0.67f, 0.64f}, 0.85f + 0.25f * n);
    // Each tile darkens its own 1% border, so two neighbours together form one seam.
    if (u < 0.01f || u > 0.99f || v < 0.01f || v > 0.99f) c = shade(c, 0.65f);  // slab seams
    return c;
}

Rgb water(float u, float v) {
    float n = fbm(u, v, 4, 4, 51);
    // The noise shifts the phase of both waves, bending the crests; 6 and 4 whole cycles keep the
    // edges matching.
    float ripple = std::sin((u * 6 + n * 2.0f) * 2.0f * kPi) * std::sin((v * 4 + n) * 2.0f * kPi);
    Rgb c = mix({0.1f, 0.3f, 0.45f}, {0.2f, 0.5f, 0.65f}, n);
    // The highlight's weight starts at 0 on the threshold and reaches 0.6 at a full crest of 1, so
    // it fades in without a hard rim.
    if (ripple > 0.8f) c = mix(c, {0.75f, 0.88f, 0.95f}, (ripple - 0.8f) * 3.0f);
    return c;
}

}  // namespace

MaterialTexture paintMaterial(Material m, int size) {
    MaterialTexture t;
    if (m == Material::None) return t;
    // Comes after the None check, so None yields an untouched default texture whatever the size.
    size = std::clamp(size, 4, 2048);
    t.size = size;
    t.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    switch (m) {
        case Material::Asphalt: t.tileMetres = 6; t.road = true; break;
        case Material::Stripes: t.tileMetres = 4; t.road = true; break;
        case Material::Grass: t.tileMetres = 8; break;
        case Material::Concrete: t.tileMetres = 4; break;
        case Material::Water: t.tileMetres = 12; break;
        case Material::None: break;
    }
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at texel centres: size 4 gives 0.125, 0.375, 0.625 and 0.875, never 0 or 1,
            // so the first and last columns don't paint the same spot twice.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgb c{};
            switch (m) {
                case Material::Asphalt: c = asphalt(u, v); break;
                case Material::Stripes: c = stripes(u, v); break;
                case Material::Grass: c = grass(u, v); break;
                case Material::Concrete: c = concrete(u, v); break;
                case Material::Water: c = water(u, v); break;
                case Material::None: break;
            }
            std::uint8_t* p = &t.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 4];
            // Clamping first matters, as a value over 255 would wrap round in the byte and turn a
            // highlight dark.
            p[0] = static_cast<std::uint8_t>(std::lround(clamp01(c.r) * 255));
            p[1] = static_cast<std::uint8_t>(std::lround(clamp01(c.g) * 255));
            p[2] = static_cast<std::uint8_t>(std::lround(clamp01(c.b) * 255));
            p[3] = 255;
        }
    return t;
}

}  // namespace eng
