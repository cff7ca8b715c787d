/*
 * Finds the folder for the program's files, opens web pages and starts helper programs. openUrl
 * checks the URL first and then hands it to the installed opener or, without one, to the system
 * browser, which goes through spawnDetached and spawnProcess. Arguments travel as a list and never
 * through a shell, so no character in a URL has a special meaning there. The installed opener is
 * the only state kept between calls, and a mutex guards it.
 */
#include "engine/services/application.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/net/url.hpp"
#include "engine/core/clean_spawn.hpp"

extern char** environ;

namespace eng::app {
namespace {

std::mutex openerMutex;
UrlOpener customOpener;

// An unset or empty HOME falls back to the user database, and failing that to the current
// directory.
std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return ".";
}

// For log lines about text we refused: no control characters, bounded length.
std::string printable(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= 200) {
            out += "...";
            break;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}

bool systemBrowser(const std::string& url) {
    log::info("opening ", url, " in the browser");
    return spawnDetached({"xdg-open", url});
}

}  // namespace

std::string dataFolder(const std::string& appName) {
    // The name must be a single path component, or the folder could land outside the base.
    if (appName.empty() || appName == "." || appName == ".." || appName.find('/') != std::string::npos) {
        log::error("data folder: refused application name \"", printable(appName), "\"");
        return {};
    }
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        base = xdg;  // a relative value is invalid by the XDG rules and ignored
    else
        base = homeFolder() / ".local" / "share";
    std::filesystem::path folder = base / appName;
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) log::warn("data folder: cannot create ", folder.string(), ": ", ec.message());
    return folder.string();
}

void setUrlOpener(UrlOpener opener) {
    std::lock_guard lock(openerMutex);
    customOpener = std::move(opener);
}

bool openUrl(const std::string& url) {
    if (std::string problem = net::webUrlProblem(url); !problem.empty()) {
        log::warn("open URL refused: \"", printable(url), "\": ", problem);
        return false;
    }
    // The opener is copied under the lock and called after it is released, so an opener may itself
    // call setUrlOpener without deadlock and a slow one holds nobody up.
    UrlOpener opener;
    {
        std::lock_guard lock(openerMutex);
        opener = customOpener;
    }
    bool opened = opener ? opener(url) : systemBrowser(url);
    if (!opened) log::warn("open URL failed: ", url);
    return opened;
}

pid_t spawnProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) {
        log::warn("spawn: no program given");
        return -1;
    }
    // The pointers refer to the strings in argv, which outlive the spawn call. The list has to end
    // with a null pointer.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const CleanSpawn spawn;
    pid_t pid = -1;
    // posix_spawnp returns its error number and does not report through errno, hence strerror(rc)
    // below.
    int rc = posix_spawnp(&pid, args[0], spawn.actions(), spawn.attributes(), args.data(), environ);
    if (rc != 0) {
        log::warn("spawn: cannot start ", printable(argv[0]), ": ", std::strerror(rc));
        return -1;
    }
    return pid;
}

bool spawnDetached(const std::vector<std::string>& argv) {
    pid_t pid = spawnProcess(argv);
    if (pid < 0) return false;
    // The thread outlives this call, so it takes its own copies of the pid and the name. argv[0]
    // exists here because spawnProcess has refused an empty list.
    std::thread([pid, name = argv[0]] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            // A wait interrupted by a signal is tried again; after any other error there is no
            // status to report.
            if (errno != EINTR) return;
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
            log::warn("spawn: ", name, " exited with status ", WEXITSTATUS(status));
        else if (WIFSIGNALED(status))
            log::warn("spawn: ", name, " ended by signal ", WTERMSIG(status));
    }).detach();
    // True means the program was started; how it ended is known only later and goes to the log.
    return true;
}

}  // namespace eng::app
