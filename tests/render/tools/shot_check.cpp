// Checks that a screenshot shows real content: readable, of the expected size, not blank and not
// one colour, with detail spread over it (many distinct colours, brightness that varies), and,
// where asked, something drawn in a given band (the HUD or a title over the scene).
//   shot_check FILE WIDTH HEIGHT [--band y0 y1]   (band rows from the top, as fractions)
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: shot_check FILE WIDTH HEIGHT [--band y0 y1]\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(argv[1], &w, &h, &n, 3);
    if (!px) {
        std::fprintf(stderr, "%s: not a readable image\n", argv[1]);
        return 1;
    }
    int fails = 0;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s: %s\n", argv[1], why.c_str());
        ++fails;
    };
    if (w != std::atoi(argv[2]) || h != std::atoi(argv[3]))
        fail("is " + std::to_string(w) + "x" + std::to_string(h) + ", expected " + argv[2] + "x" + argv[3]);
    std::unordered_map<unsigned, long> colours;
    double sum = 0, sum2 = 0;
    const long count = static_cast<long>(w) * h;
    for (long i = 0; i < count; ++i) {
        const unsigned char* p = px + i * 3;
        colours[(p[0] >> 2) << 12 | (p[1] >> 2) << 6 | (p[2] >> 2)]++;
        double l = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        sum += l;
        sum2 += l * l;
    }
    long top = 0;
    for (auto& [c, k] : colours) top = k > top ? k : top;
    double mean = sum / static_cast<double>(count);
    double spread = std::sqrt(std::max(0.0, sum2 / static_cast<double>(count) - mean * mean));
    if (colours.size() < 200) fail("only " + std::to_string(colours.size()) + " distinct colours");
    if (static_cast<double>(top) > 0.6 * static_cast<double>(count)) fail("one colour covers more than 60 % of it");
    if (spread < 12) fail("brightness hardly varies (spread " + std::to_string(spread) + ")");
    if (mean < 8 || mean > 250) fail("almost black or white (mean " + std::to_string(mean) + ")");
    if (argc >= 7 && std::strcmp(argv[4], "--band") == 0) {
        // Text and meters are sharp: many neighbouring pixels differ strongly within the band.
        int y0 = static_cast<int>(std::atof(argv[5]) * h), y1 = static_cast<int>(std::atof(argv[6]) * h);
        long edges = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = 1; x < w; ++x) {
                const unsigned char* a = px + (static_cast<long>(y) * w + x - 1) * 3;
                const unsigned char* b = a + 3;
                edges += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 100;
            }
        if (edges < 50) fail("nothing sharp (text, meters) in the band: " + std::to_string(edges) + " edges");
    }
    stbi_image_free(px);
    if (!fails) std::printf("%s: %dx%d, %zu colours, brightness %.0f +- %.0f: real content\n", argv[1], w, h, colours.size(), mean, spread);
    return fails ? 1 : 0;
}
