#include "engine/net/fetch_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/clean_spawn.hpp"

// The build names the fetcher program and its override variable.
#ifndef ENG_NET_FETCHER_NAME
#define ENG_NET_FETCHER_NAME "http-fetch"
#endif
#ifndef ENG_NET_FETCHER_ENV
#define ENG_NET_FETCHER_ENV "HTTP_FETCHER"
#endif

namespace eng::net::detail {
namespace {

using Clock = std::chrono::steady_clock;

// All the child inherits: where proxies are and which certificates to trust change what a
// transfer does, so they pass; everything else the caller's environment holds stays behind.
constexpr const char* kKeptVariables[] = {
    "http_proxy", "HTTP_PROXY",    "https_proxy",  "HTTPS_PROXY",    "all_proxy",    "ALL_PROXY",    "no_proxy",
    "NO_PROXY",   "SSL_CERT_FILE", "SSL_CERT_DIR", "CURL_CA_BUNDLE", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
};

std::vector<std::string> keptEnvironment() {
    std::vector<std::string> env;
    for (const char* name : kKeptVariables)
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + '=' + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// Waits for `pid` until `deadline`; true when it was reaped (status in `status`).
bool reapBy(pid_t pid, Clock::time_point deadline, int& status) {
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0 && errno != EINTR) {
            status = -1;  // already reaped elsewhere (SIGCHLD ignored): nothing left to wait for
            return true;
        }
        if (Clock::now() >= deadline) return false;
        // The child has closed its output, so it is about to exit; a short nap beats a spin.
        timespec nap{0, 1'000'000};
        nanosleep(&nap, nullptr);
    }
}

void killAndReap(pid_t pid, int& status) {
    kill(-pid, SIGKILL);  // its process group, so nothing it started keeps running either
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            return;
        }
    }
}

}  // namespace

std::string fetcherPath(std::string& problem) {
    if (const char* path = std::getenv(ENG_NET_FETCHER_ENV); path && *path) {
        if (access(path, X_OK) == 0) return path;
        problem = std::string("fetcher missing: ") + ENG_NET_FETCHER_ENV + "=" + path + " is not an executable program";
        return {};
    }
    static const std::string beside = [] {
        std::error_code ec;
        std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : (exe.parent_path() / ENG_NET_FETCHER_NAME).string();
    }();
    if (beside.empty()) {
        problem = "fetcher missing: the running program's folder is unknown (set " ENG_NET_FETCHER_ENV ")";
        return {};
    }
    if (access(beside.c_str(), X_OK) == 0) return beside;
    problem = "fetcher missing: no program at " + beside + " (install " ENG_NET_FETCHER_NAME
              " beside the program or set " ENG_NET_FETCHER_ENV ")";
    return {};
}

ProcessOutput runCapped(const std::string& program, const std::vector<std::string>& args, std::size_t maxOutputBytes,
                        std::chrono::milliseconds bound) {
    ProcessOutput result;
    const Clock::time_point deadline = Clock::now() + bound;
    int fds[2];
    // Close-on-exec from the start, so a program another thread starts meanwhile cannot inherit
    // the pipe and hold it open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        result.problem = errnoText("cannot create a pipe for the fetcher", errno);
        return result;
    }

    std::vector<std::string> argvStrings;
    argvStrings.reserve(args.size() + 1);
    argvStrings.push_back(program);
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = keptEnvironment();
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<char*> envp = pointers(envStrings);

    // A default SIGPIPE, so a fetcher whose reader went away dies instead of writing on; its own
    // process group, so a kill reaches all of it.
    const CleanSpawn spawn(fds[1], true);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), spawn.actions(), spawn.attributes(), argv.data(), envp.data());
    close(fds[1]);  // only the child writes; its exit then ends our read with EOF
    if (rc != 0) {
        close(fds[0]);
        result.problem = "cannot start the fetcher " + program + ": " + std::strerror(rc);
        return result;
    }

    // This side only ever reads the pipe, so no SIGPIPE can come from it.
    bool timedOut = false, tooLarge = false;
    char buffer[64 * 1024];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() + 1;
        if (Clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (ready < 0 && errno != EINTR) {
            result.problem = errnoText("waiting for the fetcher failed", errno);
            break;
        }
        if (ready <= 0) continue;
        ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            result.problem = errnoText("reading from the fetcher failed", errno);
            break;
        }
        if (got == 0) break;
        if (static_cast<std::size_t>(got) > maxOutputBytes - result.output.size()) {
            tooLarge = true;
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);

    int status = 0;
    bool stopped = timedOut || tooLarge || !result.problem.empty();
    if (!stopped && !reapBy(pid, deadline, status)) stopped = timedOut = true;
    if (stopped) killAndReap(pid, status);

    if (timedOut)
        result.problem = "fetcher still running after " + std::to_string(bound.count()) + " ms; stopped";
    else if (tooLarge)
        result.problem = "fetcher wrote more than " + std::to_string(maxOutputBytes) + " bytes; stopped";
    else if (!result.problem.empty())
        ;  // a pipe failure, said above
    else if (status == -1)
        result.problem = "the fetcher's exit status was lost";
    else if (WIFSIGNALED(status))
        result.problem = "fetcher killed by signal " + std::to_string(WTERMSIG(status));
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.problem = "fetcher exited with status " + std::to_string(WEXITSTATUS(status));
    if (!result.problem.empty()) result.output.clear();
    return result;
}

}  // namespace eng::net::detail
