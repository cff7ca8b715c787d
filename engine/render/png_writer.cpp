/*
 * Checks the image description, then hands the pixels to stb_image_write, logging either kind of
 * failure.
 */
#include "engine/render/png_writer.hpp"

#include "engine/core/log.hpp"

// Static linkage keeps our copy of the writer private, whichever other module also embeds stb.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng {

bool writePng(const std::string& path, int width, int height, int channels, const std::uint8_t* pixels) {
    // Checked first because the stride below and the library's reads both rely on these values.
    if (width <= 0 || height <= 0 || !pixels || (channels != 1 && channels != 3 && channels != 4)) {
        log::error("PNG '", path, "' not written: bad image ", width, "x", height, "x", channels);
        return false;
    }
    // Rows must be tightly packed: the stride is width * channels, so 640 RGB pixels take 1920
    // bytes with no padding.
    if (!stbi_write_png(path.c_str(), width, height, channels, pixels, width * channels)) {
        log::error("PNG '", path, "' could not be written (is the folder there and writable?)");
        return false;
    }
    return true;
}

}  // namespace eng
