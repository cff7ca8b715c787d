#pragma once
// The settings store's SQLite back end. Use makeSqliteBackend(), which also handles a file that
// cannot be read (moved aside) and a folder where no database can be made (memory fallback).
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

    explicit SqliteBackend(std::string path);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    // Opens or creates the database, checks it and reads every row. On failure the connection is
    // closed and lastError() says why.
    OpenResult open();

    std::map<std::string, StoreValue> loadAll() override;
    bool commit(const std::map<std::string, StoreValue>& values, const std::vector<std::string>& erased,
                bool eraseAll) override;
    std::string describe() const override;
    std::string lastError() const override { return lastError_; }

private:
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

    OpenResult openChecked();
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
};

}  // namespace eng
