#pragma once
// Persistent named values (integer, float, string). Reads pass their own default; a key stored
// with another type reads as that default. Writes are visible at once and reach the back end
// once per frame (endFrame) in one transaction, or at once on save().
//
// Floats are stored as they are, NaN and infinities included: a NaN written reads back as NaN
// (in this run and the next), never as 0 or as the reader's default. NaN payloads and signs are
// not kept (every NaN comes back as the quiet NaN); every other float, -0 and denormals included,
// comes back bit for bit. Strings are byte strings (UTF-8 by
// convention) of any length; keys may be any string, the empty one included.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

using StoreValue = std::variant<int, float, std::string>;

// Where the values live between runs.
class StoreBackend {
public:
    virtual ~StoreBackend() = default;
    // Every stored value; called once when the store opens.
    virtual std::map<std::string, StoreValue> loadAll() = 0;
    // Writes the given values (and removes `erased` keys) in one transaction. Returns false if
    // nothing was committed; the caller keeps the values dirty and retries later. Applied in
    // this order: eraseAll (every key), then `erased`, then `values`.
    virtual bool commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                        bool eraseAll) = 0;
    virtual std::string describe() const = 0;
    // Why the last commit failed, for the log; empty if unknown.
    virtual std::string lastError() const { return {}; }
    // False while the back end knows its commits cannot reach the disk (it said so when it
    // opened); commits are still tried, and the first to succeed makes it true.
    virtual bool writable() const { return true; }
};

std::unique_ptr<StoreBackend> makeMemoryBackend();
// SQLite file. Every case below logs what happened and how the game goes on; none waits on a lock
// or blocks on a read.
// - A file SQLite reports as not a database or corrupt is renamed aside (never deleted) to
//   `<path>.corrupt-<UTC time>` (then `-2`, `-3`... if taken), its -wal/-shm/-journal files beside
//   it, and a fresh database is started.
// - A file that cannot be opened for writing for any other reason (read-only folder or file, full
//   disk, a companion file that is a directory or another user's) stays where it is: its values
//   are read read-only, changes stay in memory and every commit tries the file again.
// - Something other than a regular file at the path (a FIFO, a directory) is left alone and the
//   store runs in memory.
// - One writer per file: while another process holds `<path>.lock`, this returns a memory back end
//   holding a read-only view of the file's values; nothing is saved.
// - If no database can be made at the path at all, this returns a memory back end (describe()
//   says so): the game runs, but nothing is saved this session.
std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path);
// $XDG_DATA_HOME/<app>/ or ~/.local/share/<app>/ (created if missing).
std::string defaultDataFolder(const std::string& appName);

class SettingsStore {
public:
    explicit SettingsStore(std::unique_ptr<StoreBackend> backend);
    ~SettingsStore();  // commits what is still dirty
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    static std::unique_ptr<SettingsStore> inMemory();
    static std::unique_ptr<SettingsStore> openFile(const std::string& path);

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Commit now (the explicit save request). True if nothing is left pending.
    bool save();
    // Called by the engine once at the end of every frame: commits dirty values, if any.
    void endFrame();
    bool hasPending() const;
    const std::map<std::string, StoreValue>& values() const { return values_; }
    StoreBackend& backend() { return *backend_; }

private:
    bool commitPending();
    std::unique_ptr<StoreBackend> backend_;
    std::map<std::string, StoreValue> values_;
    std::map<std::string, StoreValue> dirty_;
    std::vector<std::string> erased_;
    bool eraseAll_ = false;
    bool lastCommitFailed_ = false;
};

}  // namespace eng
