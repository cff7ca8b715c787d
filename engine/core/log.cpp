/*
 * Sends each log line to stderr, to an optional file and to the registered sinks, all described by
 * one process-wide state behind a mutex. write prints and appends under the lock, then calls
 * copies of the sinks after releasing it. openFile sets path and limits; after that writeToFile
 * counts bytes and has rotate shift the files when a line would pass the limit. Capture is a sink
 * whose entries live in a block shared with its callback.
 */
#include "engine/core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace eng::log {
namespace {
// The fields are read and changed with mutex held; the helpers below take no lock themselves and
// expect the caller to hold it.
struct LogState {
    std::mutex mutex;
    Level stderrLevel = Level::Info;
    int fd = -1;
    std::string path;
    FileLimits limits;
    std::size_t size = 0;  // of the open file, as far as this process wrote or found it
    bool dropping = false;  // the last line could not be written
    std::map<int, Sink> sinks;
    int nextId = 1;
};
LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging may happen during exit
    return *s;
}

void closeFile(LogState& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
}

bool reopenFile(LogState& s) {
    closeFile(s);
    // O_APPEND puts each write at the current end even if another process has written since.
    // O_NONBLOCK keeps the open from hanging on a FIFO without a reader, before fstat can reject
    // it.
    s.fd = ::open(s.path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (s.fd < 0) return false;
    struct stat st {};
    if (fstat(s.fd, &st) != 0 || !S_ISREG(st.st_mode)) {  // a FIFO or device would block or fill up
        closeFile(s);
        return false;
    }
    s.size = static_cast<std::size_t>(st.st_size);
    return true;
}

// <path>.<keep> goes, every older file moves up one, the current one becomes <path>.1.
void rotate(LogState& s) {
    closeFile(s);
    std::error_code ec;
    namespace fs = std::filesystem;
    const int keep = s.limits.keep < 0 ? 0 : s.limits.keep;
    if (keep == 0) {
        fs::remove(s.path, ec);
    } else {
        // With keep = 3: .3 is removed, .2 becomes .3, .1 becomes .2, then the current file
        // becomes .1. Counting down matters, since rename overwrites its target. Errors are
        // ignored because older files may not exist yet.
        fs::remove(s.path + "." + std::to_string(keep), ec);
        for (int i = keep - 1; i >= 1; --i)
            fs::rename(s.path + "." + std::to_string(i), s.path + "." + std::to_string(i + 1), ec);
        fs::rename(s.path, s.path + ".1", ec);
    }
    // If this fails fd stays -1, and file logging is off until openFile is called again.
    reopenFile(s);
}

void writeToFile(LogState& s, const std::string& line) {
    if (s.fd < 0) return;
    // With maxBytes 100 and size 90, a line of 10 bytes still fits and one of 11 rotates. An empty
    // file takes a line of any length, otherwise an oversized line would rotate for nothing.
    if (s.size > 0 && s.size + line.size() > s.limits.maxBytes) rotate(s);
    if (s.fd < 0) return;
    // One write per line, so lines of two processes sharing the file do not interleave.
    ssize_t n = ::write(s.fd, line.data(), line.size());
    if (n == static_cast<ssize_t>(line.size())) {
        s.size += line.size();
        // Printed directly, because write() would lock the mutex this thread already holds.
        if (s.dropping && Level::Info >= s.stderrLevel) std::fprintf(stderr, "[info] log: writing to %s works again\n", s.path.c_str());
        s.dropping = false;
        return;
    }
    // Part of the line did reach the file and counts towards its limit.
    if (n > 0) s.size += static_cast<std::size_t>(n);
    if (!s.dropping)
        std::fprintf(stderr, "[error] log: cannot write to %s (%s); log lines are dropped until it takes them again\n",
                     s.path.c_str(), n < 0 ? std::strerror(errno) : "short write");
    s.dropping = true;
}
}  // namespace

const char* levelName(Level l) {
    switch (l) {
        case Level::Debug: return "debug";
        case Level::Info: return "info";
        case Level::Warning: return "warning";
        case Level::Error: return "error";
    }
    return "?";
}

void write(Level level, const std::string& message) {
    auto& s = state();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (level >= s.stderrLevel) std::fprintf(stderr, "[%s] %s\n", levelName(level), message.c_str());
        if (s.fd >= 0) writeToFile(s, std::string("[") + levelName(level) + "] " + message + '\n');
        // Copied so that sinks run without the lock and may themselves log, or add and remove
        // sinks, without a deadlock. A sink removed meanwhile by another thread can still get this
        // line.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, message);
}

void setStderrLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

bool openFile(const std::string& path, FileLimits limits) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The old file is closed first, so a failed open leaves no log file rather than the previous
    // one.
    closeFile(s);
    s.path = path;
    s.limits = limits;
    s.dropping = false;
    if (path.empty()) return true;
    std::error_code ec;
    // An error here is not reported separately: if the folder is missing, the open below fails.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!reopenFile(s)) return false;
    if (s.size >= s.limits.maxBytes) rotate(s);  // a new run starts a fresh file once this one is full
    return s.fd >= 0;
}

std::string defaultLogPath(const std::string& appName) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
    // An empty variable counts as unset. Without HOME as well, the path starts at the current
    // directory.
    if (xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : ".") / ".local" / "state";
    }
    return (base / appName / (appName + ".log")).string();
}

int addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so removing one twice cannot hit a newer sink.
    int id = s.nextId++;
    s.sinks[id] = std::move(sink);
    return id;
}

void removeSink(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

struct Capture::State {
    mutable std::mutex mutex;
    std::vector<Entry> entries;
};

Capture::Capture() : state_(std::make_shared<State>()) {
    // The callback holds the shared state and not this, since a write on another thread may still
    // call its copy of the sink after the Capture is gone.
    auto st = state_;
    sink_ = addSink([st](Level l, const std::string& text) {
        std::lock_guard lock(st->mutex);
        st->entries.push_back({l, text});
    });
}

Capture::~Capture() { removeSink(sink_); }

std::vector<Capture::Entry> Capture::entries() const {
    std::lock_guard lock(state_->mutex);
    return state_->entries;
}

bool Capture::contains(const std::string& text) const {
    std::lock_guard lock(state_->mutex);
    for (auto& e : state_->entries)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

int Capture::count(Level level) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& e : state_->entries) n += e.level == level;
    return n;
}

void Capture::clear() {
    std::lock_guard lock(state_->mutex);
    state_->entries.clear();
}

}  // namespace eng::log
