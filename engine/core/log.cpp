#include "engine/core/log.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace eng::log {
namespace {
struct LogState {
    std::mutex mutex;
    Level stderrLevel = Level::Info;
    std::ofstream file;
    std::map<int, Sink> sinks;
    int nextId = 1;
};
LogState& state() {
    static LogState* s = new LogState();  // never destroyed: logging may happen during exit
    return *s;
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
        if (s.file.is_open()) {
            s.file << '[' << levelName(level) << "] " << message << '\n';
            s.file.flush();
        }
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, message);
}

void setStderrLevel(Level level) {
    std::lock_guard lock(state().mutex);
    state().stderrLevel = level;
}

bool openFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

std::string defaultLogPath(const std::string& appName) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    std::filesystem::path base;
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
