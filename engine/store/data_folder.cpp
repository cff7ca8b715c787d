#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/log.hpp"
#include "engine/store/settings_store.hpp"

namespace eng {

namespace {
std::filesystem::path homeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // No HOME (started by a service manager): ask the user database.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}
}  // namespace

std::string defaultDataFolder(const std::string& appName) {
    namespace fs = std::filesystem;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base = xdg && *xdg && fs::path(xdg).is_absolute() ? fs::path(xdg) : homeFolder() / ".local" / "share";
    fs::path folder = base / appName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) log::error("data folder: cannot create ", folder.string(), ": ", ec.message());
    std::string out = folder.string();
    if (out.empty() || out.back() != '/') out += '/';
    return out;
}

}  // namespace eng
