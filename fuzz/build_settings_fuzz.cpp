// Fuzzes the build settings: an input is a settings file, optionally followed by a NUL byte and
// KEY=VALUE overrides, one a line. Whatever is loaded, every key must still hold a value its own
// rule accepts, every refusal must be one line, and nothing may throw or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/services/build_settings.hpp"

namespace {

using namespace eng;

void declareKeys(BuildSettings& s) {
    s.declareString("name", "plain");
    s.declareString("code", "123", {"decimal digits", [](const std::string& v) {
                                        return !v.empty() && v.find_first_not_of("0123456789") == std::string::npos;
                                    }});
    s.declareUrl("site", "https://default.example/");
    s.declareNumber("count", 4, {.min = 0, .max = 10});
    s.declareNumber("timeout", 3, {.min = 0, .max = 60, .minExclusive = true});
    s.declareFill("chance", Fill::probability(0.5));
}

// A refusal is one message line; several refusals are several lines, each naming the source.
void checkMessage(const std::string& message) {
    std::istringstream lines(message);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("build settings: ", 0) != 0) std::abort();
}

void checkValues(const BuildSettings& s) {
    for (const auto& key : s.keys())
        if (!s.problem(key, s.valueText(key)).empty()) std::abort();  // a value its own rule refuses
    double count = s.getNumber("count"), timeout = s.getNumber("timeout");
    if (!(count >= 0 && count <= 10) || !(timeout > 0 && timeout <= 60)) std::abort();
    Fill f = s.getFill("chance");
    if (!(f.p >= 0 && f.p <= 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool quiet = (log::setStderrLevel(log::Level::Error), true);  // refusals are the point
    (void)quiet;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string file = input, overrides;
    if (auto nul = input.find('\0'); nul != std::string::npos) {
        file = input.substr(0, nul);
        overrides = input.substr(nul + 1);
    }
    BuildSettings s;
    declareKeys(s);
    checkMessage(s.loadJson(file, "fuzz.json"));
    checkValues(s);
    std::istringstream lines(overrides);
    for (std::string line; std::getline(lines, line);) {
        checkMessage(s.override(line));
        checkValues(s);
    }
    return 0;
}
