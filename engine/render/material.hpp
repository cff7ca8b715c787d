#pragma once
// Surface materials: a small set of textures painted in code at start-up (no image files), chosen
// per MeshRenderer by name. The renderer's colour tints the texture (white shows it as painted).
// Texture coordinates come from the object's own axes in metres, so big planes tile instead of
// stretching; road-like materials run across the object's short side and along its long one.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

enum class Material { None, Asphalt, Stripes, Grass, Concrete, Water };
// Names as scene files write them: "none", "asphalt", "stripes", "grass", "concrete", "water".
const std::vector<std::string>& materialNames();
constexpr int kMaterialCount = 6;

struct MaterialTexture {
    int size = 0;                    // square, a power of two
    std::vector<std::uint8_t> rgba;  // rows from the top
    float tileMetres = 1;            // one repeat of the texture covers this many metres
    bool road = false;               // u spans the short side once; v runs along in tiles
};

// The texture of a material (None: empty). Deterministic: the same pixels every run.
MaterialTexture paintMaterial(Material m, int size = 256);

}  // namespace eng
