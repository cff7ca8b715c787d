#pragma once
// The engine log: levels, stderr, an optional log file, and sinks (tests capture through one).
// Thread-safe: the background scene loader and network code may log from their threads.
#include <cstddef>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace eng::log {

enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3 };
const char* levelName(Level l);

void write(Level level, const std::string& message);

template <class... A>
std::string concat(A&&... parts) {
    std::ostringstream os;
    (os << ... << parts);
    return os.str();
}
template <class... A> void debug(A&&... a) { write(Level::Debug, concat(std::forward<A>(a)...)); }
template <class... A> void info(A&&... a) { write(Level::Info, concat(std::forward<A>(a)...)); }
template <class... A> void warn(A&&... a) { write(Level::Warning, concat(std::forward<A>(a)...)); }
template <class... A> void error(A&&... a) { write(Level::Error, concat(std::forward<A>(a)...)); }

// Lines below this level are not printed to stderr (they still reach sinks and the file).
void setStderrLevel(Level level);
// How far a log file may grow: once a line would take it past maxBytes it is rotated
// (<path>.1 is the previous file, up to <path>.<keep>; the oldest is removed), so the files of
// one log never hold much more than (keep + 1) * maxBytes.
struct FileLimits {
    std::size_t maxBytes = 1u << 20;
    int keep = 3;
};
// Appends every line to this file, rotating it as above (also at once if it is already too
// large); an empty path closes it. Returns false if it can't be opened. A line the file does not
// take (disk full, a file-size limit) is dropped, and the first such loss is said on stderr.
bool openFile(const std::string& path, FileLimits limits = {});
// The user's state folder for the log: $XDG_STATE_HOME/<app>/ or ~/.local/state/<app>/.
std::string defaultLogPath(const std::string& appName);

using Sink = std::function<void(Level, const std::string&)>;
int addSink(Sink sink);
void removeSink(int id);

// Collects every line written while it lives.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    struct Entry { Level level; std::string text; };
    std::vector<Entry> entries() const;
    bool contains(const std::string& text) const;
    int count(Level level) const;
    void clear();
private:
    struct State;
    std::shared_ptr<State> state_;
    int sink_ = -1;
};

}  // namespace eng::log
