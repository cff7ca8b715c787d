#pragma once
// The command line of the stuntline program.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct CliOptions {
    bool help = false;
    std::string script;                 // --script FILE
    bool headless = false;              // --headless
    std::string scene;                  // --scene NAME or #INDEX
    std::optional<long long> frames;    // --frames N
    std::vector<std::string> configs;   // --config KEY=VALUE, in order
    std::string assets;                 // --assets DIR
    bool verbose = false;               // --verbose
    bool window = false;                // --window: a window even for a bounded run
    std::string screenshot;             // --screenshot FILE: the last frame, as PNG (windowed)
    bool fps = false;                   // --fps: frame-time report every few seconds and at the end
    std::vector<std::string> hold;      // --hold KEYS: keys held down from the first frame
    int width = 1280, height = 720;     // --size WxH: the window's size
};

// False with `error` for an unknown flag, a missing or bad value, or flags that do not go together.
bool parseCli(const std::vector<std::string>& args, CliOptions& out, std::string& error);
std::string helpText();

}  // namespace app
