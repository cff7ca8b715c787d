#pragma once
// Services of the host system that the program uses: where its files go, opening a web page in
// the system browser, and starting a helper program without a shell.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace eng::app {

// The program's data folder: $XDG_DATA_HOME/<appName> when that variable holds an absolute path,
// otherwise ~/.local/share/<appName>. Created if missing (a failure is logged; the path is still
// returned). No trailing separator. An appName that is empty, ".", ".." or holds a '/' is
// refused with a log error and gives an empty string.
std::string dataFolder(const std::string& appName);

// Decides what opening a URL does; returns whether it was opened. Only ever given URLs that
// passed the web-URL check.
using UrlOpener = std::function<bool(const std::string& url)>;

// Replaces the system browser, e.g. to record URLs in tests or to log them in headless runs.
// An empty function restores the system browser.
void setUrlOpener(UrlOpener opener);

// Opens an http or https URL (see eng::net::isWebUrl) in the system browser, through
// `xdg-open <url>`, without waiting for it. Anything else is refused with a log warning. Returns
// false when refused or when the opener failed.
bool openUrl(const std::string& url);

// Starts argv[0] (looked up on PATH) with exactly these arguments: no shell, standard input
// from /dev/null, no inherited descriptors beyond 0-2. Returns the child's pid for the caller to
// reap with waitpid, or -1 (logged) if it could not be started.
pid_t spawnProcess(const std::vector<std::string>& argv);

// spawnProcess, then a detached thread reaps the child and logs a non-zero exit.
bool spawnDetached(const std::vector<std::string>& argv);

}  // namespace eng::app
