#include "engine/store/sqlite_backend.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/store/memory_backend.hpp"

namespace eng {
namespace {

namespace fs = std::filesystem;

// The value's type is kept in its own column: SQLite would turn a NaN into NULL, and an untyped
// column alone cannot tell a float from an integer that was written by hand.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"  // 'int', 'float' or 'string'
    " value)";              // no affinity: stored exactly as bound

constexpr char kSqliteMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

constexpr const char* kTypeInt = "int";
constexpr const char* kTypeFloat = "float";
constexpr const char* kTypeString = "string";

bool existsAny(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::status(p, ec));
}

// What is at `p` when it is there but is no regular file (a FIFO would block the first read for
// ever, a directory cannot be opened); empty when it is missing or a regular file.
std::string notAFile(const fs::path& p) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);  // a link to a regular file is fine
    if (ec || !fs::exists(st) || fs::is_regular_file(st)) return {};
    switch (st.type()) {
        case fs::file_type::directory: return "a directory";
        case fs::file_type::fifo: return "a FIFO";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "a device";
        default: return "not a regular file";
    }
}

std::string columnString(sqlite3_stmt* s, int col) {
    const void* data = sqlite3_column_type(s, col) == SQLITE_BLOB ? sqlite3_column_blob(s, col)
                                                                   : static_cast<const void*>(sqlite3_column_text(s, col));
    int n = sqlite3_column_bytes(s, col);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(n)) : std::string();
}

int bindText(sqlite3_stmt* s, int index, const std::string& text) {
    return sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Suffixes SQLite may keep beside the database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// The first companion that SQLite could not use (or would hang on), as "<path> is <what>".
std::string unusableCompanion(const std::string& path) {
    for (const char* suffix : kCompanions)
        if (std::string what = notAFile(path + suffix); !what.empty()) return path + suffix + " is " + what;
    return {};
}

// A path as an SQLite URI ("file:" with the characters URIs reserve escaped).
std::string fileUri(const std::string& path) {
    std::string out = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// One writer per database: a running copy of the game holds an advisory lock on `<path>.lock`
// for its whole run. Locks die with the process, so a crash never leaves one behind.
enum class LockResult { Held, TakenByAnother, Unavailable };
LockResult takeWriterLock(const std::string& path, int& fd) {
    const std::string lockPath = path + ".lock";
    if (!notAFile(lockPath).empty()) return LockResult::Unavailable;
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // read-only folder
    if (fd < 0) return LockResult::Unavailable;  // nobody can write here either
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::Held;
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    fd = -1;
    return busy ? LockResult::TakenByAnother : LockResult::Unavailable;
}

struct MoveResult {
    bool moved = false;     // the database file itself went
    bool complete = false;  // ... and every companion file with it
    std::string target;
    std::string error;
};

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// Renames the database and its companions to `<path>.corrupt-<UTC time>[-n]`, never deleting
// or overwriting anything.
MoveResult moveAside(const std::string& path) {
    MoveResult r;
    std::string base = path + ".corrupt-" + utcStamp();
    for (int n = 1;; ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = existsAny(candidate);
        for (const char* suffix : kCompanions) taken = taken || existsAny(candidate + suffix);
        if (!taken) {
            r.target = candidate;
            break;
        }
    }
    std::error_code ec;
    fs::rename(path, r.target, ec);
    if (ec) {
        r.error = "could not rename it to " + r.target + ": " + ec.message();
        return r;
    }
    r.moved = true;
    for (const char* suffix : kCompanions) {
        std::string from = path + suffix;
        if (!existsAny(from)) continue;
        fs::rename(from, r.target + suffix, ec);
        if (ec) {
            r.error = "could not rename " + from + " to " + r.target + suffix + ": " + ec.message();
            return r;
        }
    }
    r.complete = true;
    return r;
}

std::unique_ptr<StoreBackend> memoryFallback(const std::string& path) {
    return std::make_unique<MemoryBackend>("memory (fallback: no database at " + path + ")");
}

}  // namespace

void SqliteBackend::StmtDeleter::operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }

SqliteBackend::SqliteBackend(std::string path) : path_(std::move(path)) {}

SqliteBackend::~SqliteBackend() {
    close();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void SqliteBackend::holdLock(int fd) {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = fd;
}

void SqliteBackend::close() {
    upsert_.reset();
    erase_.reset();
    eraseAll_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string SqliteBackend::describe() const { return "SQLite database " + path_; }

int SqliteBackend::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

int SqliteBackend::prepare(const char* sql, Stmt& out) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &s, nullptr);
    out.reset(s);
    return rc;
}

int SqliteBackend::queryText(const char* sql, std::string& out) {
    Stmt s;
    int rc = prepare(sql, s);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        out = columnString(s.get(), 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

SqliteBackend::OpenResult SqliteBackend::failure(int rc, const std::string& what) {
    lastError_ = what + ": " + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    close();
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return OpenResult::Unreadable;
        default:
            // Everything else (a companion file that cannot be opened, permissions, a full disk,
            // a lock) says nothing about the settings in the file: it stays where it is.
            return OpenResult::Failed;
    }
}

SqliteBackend::OpenResult SqliteBackend::open() {
    close();
    loaded_.clear();
    lastError_.clear();
    OpenResult r = openChecked(kOpenBusyTimeoutMs, true);
    writable_ = r == OpenResult::Ok;
    return r;
}

SqliteBackend::OpenResult SqliteBackend::openChecked(int busyTimeoutMs, bool readRowsToo) {
    // Never handed to SQLite: reading a FIFO blocks until someone writes to it.
    if (std::string what = notAFile(path_); !what.empty()) {
        lastError_ = path_ + " is " + what;
        return OpenResult::Failed;
    }
    if (std::string what = unusableCompanion(path_); !what.empty()) {
        lastError_ = what;
        return OpenResult::Failed;
    }
    // Sniffed before SQLite sees the file: SQLite would take over a -wal file lying beside it
    // (and delete one beside an empty database), so the evidence would change before it is
    // moved aside.
    if (std::ifstream in(path_, std::ios::binary); in) {
        char head[sizeof kSqliteMagic] = {};
        in.read(head, sizeof head);
        std::streamsize n = in.gcount();
        if (n > 0 && (n < std::streamsize(sizeof head) || std::memcmp(head, kSqliteMagic, sizeof head) != 0)) {
            lastError_ = "not an SQLite database";
            return OpenResult::Unreadable;
        }
        std::error_code ec;
        if (n == 0 && fs::file_size(path_ + "-wal", ec) > 0 && !ec) {
            lastError_ = "empty database beside a write-ahead log";
            return OpenResult::Unreadable;
        }
    }

    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(rc, "cannot open");
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    if (sqlite3_db_readonly(db_, "main") == 1) {
        lastError_ = "it opens read-only: the file or its folder cannot be written";
        close();
        return OpenResult::Failed;
    }
    // Until the file has passed its checks, closing must not fold the log into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Everything is checked before anything is written, so a file that gets moved aside
    // keeps the bytes it had.
    std::string check;
    if ((rc = queryText("PRAGMA quick_check(1)", check)) != SQLITE_OK) return failure(rc, "integrity check failed");
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        lastError_ = "integrity check: " + check;
        close();
        return OpenResult::Unreadable;
    }
    // A table of that name but another layout (another program's file at our path) fails here.
    auto refuse = [&](int prc) {
        OpenResult r = failure(prc, "unexpected table layout");
        return (prc & 0xff) == SQLITE_ERROR ? OpenResult::Unreadable : r;
    };
    std::string existing;
    if ((rc = queryText("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'", existing)) !=
        SQLITE_OK)
        return failure(rc, "cannot read the schema");
    if (!existing.empty() && (rc = prepareStatements()) != SQLITE_OK) return refuse(rc);

    // Each commit is synced to the write-ahead log before it returns, so a crash or power cut
    // loses at most the frame being written.
    std::string mode;
    if ((rc = queryText("PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return failure(rc, "cannot set journal mode");
    if (mode != "wal")
        log::warn("settings store: ", path_, " runs in journal mode '", mode, "' (write-ahead log unavailable)");
    if ((rc = exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return failure(rc, "cannot set synchronous mode");

    if (existing.empty()) {
        if ((rc = exec(kSchema)) != SQLITE_OK) return failure(rc, "cannot create the settings table");
        if ((rc = prepareStatements()) != SQLITE_OK) return failure(rc, "cannot prepare statements");
    }
    if (readRowsToo && (rc = readRows()) != SQLITE_OK) {
        if ((rc & 0xff) == SQLITE_ERROR) {
            failure(rc, "unexpected table layout");
            return OpenResult::Unreadable;
        }
        return failure(rc, "cannot read the settings");
    }

    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(db_, 0);  // from here on, every wait would be a frame's
    return OpenResult::Ok;
}

int SqliteBackend::readOnlyConnection(bool immutable) {
    close();
    // immutable: the main file as it is, without locks and without the write-ahead log (for
    // companions that cannot be opened); SQLite then writes nothing anywhere.
    const std::string name = immutable ? fileUri(path_) + "?immutable=1" : path_;
    int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        std::string existing;
        rc = queryText("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'settings'", existing);
        if (rc == SQLITE_OK && !existing.empty()) rc = readRows();
    }
    if (rc != SQLITE_OK) {
        lastError_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        loaded_.clear();
    }
    close();
    return rc;
}

bool SqliteBackend::openReadOnly(bool& withoutLog) {
    const std::string why = lastError_;
    writable_ = false;
    loaded_.clear();
    withoutLog = false;
    bool ok = false;
    if (notAFile(path_).empty() && fs::exists(path_)) {
        // Companions that cannot be opened are left out of the read rather than tried.
        ok = unusableCompanion(path_).empty() && readOnlyConnection(false) == SQLITE_OK;
        if (!ok) {
            ok = readOnlyConnection(true) == SQLITE_OK;
            // Only a log that holds something (or cannot be looked at) can hold missed changes.
            std::error_code ec;
            const fs::path wal = path_ + "-wal";
            withoutLog = ok && existsAny(wal) && (!isRegularFile(wal) || fs::file_size(wal, ec) > 0);
        }
    }
    lastError_ = why;  // what keeps the file from being written, for the log
    return ok;
}

int SqliteBackend::prepareStatements() {
    int rc = prepare("INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3)"
                     " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                     upsert_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM settings WHERE key = ?1", erase_);
    if (rc == SQLITE_OK) rc = prepare("DELETE FROM settings", eraseAll_);
    return rc;
}

int SqliteBackend::readRows() {
    Stmt s;
    int rc = prepare("SELECT key, type, value FROM settings", s);
    if (rc != SQLITE_OK) return rc;
    int skipped = 0;
    std::string firstSkipped;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::string key = columnString(s.get(), 0);
        std::string type = columnString(s.get(), 1);
        int storage = sqlite3_column_type(s.get(), 2);
        bool ok = true;
        if (type == kTypeInt && storage == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s.get(), 2);
            ok = v >= INT_MIN && v <= INT_MAX;
            if (ok) loaded_[key] = static_cast<int>(v);
        } else if (type == kTypeFloat && storage == SQLITE_NULL) {
            loaded_[key] = std::numeric_limits<float>::quiet_NaN();  // how a NaN is stored
        } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            loaded_[key] = static_cast<float>(sqlite3_column_double(s.get(), 2));
        } else if (type == kTypeString && (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
            loaded_[key] = columnString(s.get(), 2);
        } else {
            ok = false;
        }
        if (!ok && skipped++ == 0) firstSkipped = key;
    }
    if (rc != SQLITE_DONE) return rc;
    // Rows this version cannot represent read as the readers' defaults; the next write of the
    // key replaces them.
    if (skipped)
        log::warn("settings store: ignored ", skipped, " row(s) of unknown type or out of range in ", path_,
                  " (first: key '", firstSkipped, "')");
    return SQLITE_OK;
}

std::map<std::string, StoreValue> SqliteBackend::loadAll() { return std::move(loaded_); }

bool SqliteBackend::commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                           bool eraseAll) {
    if (!writable_) {
        // Read-only since the start: try the file again (the disk may have room now, the folder
        // may be writable again), without waiting on anyone.
        close();
        loaded_.clear();
        if (openChecked(0, false) != OpenResult::Ok) {
            close();
            return false;
        }
        writable_ = true;
    }
    if (!db_) {
        lastError_ = "database is not open";
        return false;
    }
    int rc = exec("BEGIN IMMEDIATE");
    auto step = [&](sqlite3_stmt* st) {
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    };
    if (eraseAll) step(eraseAll_.get());
    for (const auto& key : erased) {
        if (rc != SQLITE_OK) break;
        rc = bindText(erase_.get(), 1, key);
        step(erase_.get());
    }
    for (const auto& [key, value] : values) {
        if (rc != SQLITE_OK) break;
        sqlite3_stmt* st = upsert_.get();
        rc = bindText(st, 1, key);
        if (const int* i = std::get_if<int>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 2, kTypeInt, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *i);
        } else if (const float* f = std::get_if<float>(&value)) {
            if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 2, kTypeFloat, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = std::isnan(*f) ? sqlite3_bind_null(st, 3) : sqlite3_bind_double(st, 3, *f);
        } else {
            if (rc == SQLITE_OK) rc = sqlite3_bind_text(st, 2, kTypeString, -1, SQLITE_STATIC);
            if (rc == SQLITE_OK) rc = bindText(st, 3, std::get<std::string>(value));
        }
        step(st);
    }
    if (rc == SQLITE_OK) rc = exec("COMMIT");
    if (rc == SQLITE_OK) {
        lastError_.clear();
        return true;
    }
    lastError_ = sqlite3_errmsg(db_);
    // Some errors roll back by themselves; anything still open is undone here so the next
    // attempt starts clean.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return false;
}

std::unique_ptr<StoreBackend> makeSqliteBackend(const std::string& path) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows when opening

    if (std::string what = notAFile(path); !what.empty()) {
        log::error("settings store: ", path, " is ", what, ", not a settings database; it is left alone, settings are"
                   " kept in memory and will not be saved this session");
        return memoryFallback(path);
    }

    auto db = std::make_unique<SqliteBackend>(path);
    int lockFd = -1;
    if (takeWriterLock(path, lockFd) == LockResult::TakenByAnother) {
        bool withoutLog = false;
        const bool read = db->openReadOnly(withoutLog);
        log::warn("settings store: another running copy of the game is using ", path, "; this one plays on ",
                  read ? "a read-only view of its settings" : "default settings (the file could not be read)",
                  " and saves nothing");
        return std::make_unique<MemoryBackend>("read-only view of " + path + " (another copy of the game is running;"
                                               " nothing is saved)", db->loadAll());
    }
    db->holdLock(lockFd);

    SqliteBackend::OpenResult r = db->open();
    if (r == SqliteBackend::OpenResult::Ok) return db;

    if (r == SqliteBackend::OpenResult::Unreadable) {
        std::string why = db->lastError();
        MoveResult moved = moveAside(path);
        if (!moved.complete) {
            log::error("settings store: ", path, " is unreadable (", why, ")",
                       moved.moved ? "; moved it to " + moved.target + " but " : "; ", moved.error,
                       "; settings are kept in memory and will not be saved this session");
            return memoryFallback(path);
        }
        log::error("settings store: ", path, " is unreadable (", why, "); moved it to ", moved.target,
                   " and starting with default settings");
        r = db->open();
        if (r == SqliteBackend::OpenResult::Ok) return db;
    }
    if (r == SqliteBackend::OpenResult::Failed && existsAny(path)) {
        // The file is kept as it is: play on what it holds and keep trying to write.
        bool withoutLog = false;
        if (db->openReadOnly(withoutLog)) {
            log::error("settings store: cannot write ", path, " (", db->lastError(), "); playing on its saved values",
                       withoutLog ? " (read without its write-ahead log, so the latest changes may be missing)" : "",
                       "; changes cannot be saved for now, are kept in memory and retried every frame");
            return db;
        }
    }
    log::error("settings store: ", existsAny(path) ? "cannot read or write " : "cannot create a database at ", path,
               " (", db->lastError(), "); settings are kept in memory and will not be saved this session");
    return memoryFallback(path);
}

}  // namespace eng
