#pragma once
// The settings store's SQLite back end. Use makeSqliteBackend(), which also handles a file that
// SQLite calls damaged (moved aside), a file that cannot be written (read-only, retried), another
// running copy (read-only view) and a folder where no database can be made (memory fallback).
#include <memory>

#include "engine/store/settings_store.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class SqliteBackend final : public StoreBackend {
public:
    enum class OpenResult {
        Ok,
        Unreadable,  // the file is there but is no usable settings database: move it aside
        Failed,      // no database here right now (no folder, locked, I/O error): leave the file alone
    };

    // Frames never wait on another connection's lock: a busy commit fails at once and is retried.
    // Only opening at start rides out a commit of someone else for a moment.
    static constexpr int kOpenBusyTimeoutMs = 200;

    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    // Opens or creates the database, checks it and reads every row. On failure the connection is
    // closed and lastError() says why.
    OpenResult open();
    // For a file open() could not use: reads its rows without writing anything (read-only, or
    // failing that the main file alone, ignoring companions that cannot be read). The back end is
    // then not writable(); every commit first tries to open the file for writing again.
    // `withoutLog`: only the main file could be read.
    bool openReadOnly(bool& withoutLog);
    // Keeps the writer lock (an open file descriptor) for as long as this back end lives.
    void holdLock(int fd);

    std::map<std::string, StoreValue> loadAll() override;
    bool commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                bool eraseAll) override;
    std::string describe() const override;
    std::string lastError() const override { return lastError_; }
    bool writable() const override { return writable_; }

private:
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

    OpenResult openChecked(int busyTimeoutMs, bool readRowsToo);
    int readOnlyConnection(bool immutable);
    OpenResult failure(int rc, const std::string& what);
    int exec(const char* sql);
    int queryText(const char* sql, std::string& out);
    int prepare(const char* sql, Stmt& out);
    int prepareStatements();
    int readRows();
    void close();

    std::string path_;
    sqlite3* db_ = nullptr;
    Stmt upsert_, erase_, eraseAll_;
    std::map<std::string, StoreValue> loaded_;
    std::string lastError_;
    bool writable_ = false;
    int lockFd_ = -1;
};

}  // namespace eng
