// The store on an unusual disk: companion files that cannot be opened, a read-only folder, a full
// disk at start, something other than a file at the path, a held write lock and a second running
// copy. The file is never moved for any of these and the game always plays on what it holds.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "engine/core/log.hpp"
#include "store_test_support.hpp"
#include "file_size_cap.hpp"

namespace {

using eng::SettingsStore;
using eng::log::Level;
using namespace store_test;

class UnusualDisk : public TempFolderTest {
protected:
    std::string path() const { return file("settings.db"); }
    // A healthy store holding coins = 7, closed cleanly (no -wal or -shm left).
    void writeCoins() {
        auto store = SettingsStore::openFile(path());
        store->setInt("coins", 7);
        ASSERT_TRUE(store->save());
    }
    bool nothingMoved() const {
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) return false;
        return true;
    }
    int errorsAndWarnings(const eng::log::Capture& log) { return log.count(Level::Error) + log.count(Level::Warning); }
};

// Things in the place of -wal or -shm that SQLite cannot open (or would block on).
struct CompanionCase {
    const char* name;
    const char* suffix;
    bool fifo;  // else a directory
};

class BlockedCompanion : public UnusualDisk, public ::testing::WithParamInterface<CompanionCase> {};

TEST_P(BlockedCompanion, KeepsTheFileAndItsValuesSaysOnceAndSavesOnceItIsGone) {
    writeCoins();
    const std::string blocker = path() + GetParam().suffix;
    ASSERT_EQ(GetParam().fifo ? mkfifo(blocker.c_str(), 0644) : mkdir(blocker.c_str(), 0755), 0);
    const std::string before = readBytes(path());

    eng::log::Capture log;
    auto store = SettingsStore::openFile(path());
    EXPECT_EQ(store->getInt("coins"), 7);  // the player's coins, not the defaults
    EXPECT_TRUE(nothingMoved());
    EXPECT_EQ(readBytes(path()), before);
    EXPECT_EQ(log.count(Level::Error), 1);
    EXPECT_TRUE(log.contains("cannot be saved for now"));
    EXPECT_TRUE(log.contains(blocker));

    store->setInt("coins", 9);
    for (int frame = 0; frame < 3; ++frame) store->endFrame();
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(log.count(Level::Error), 1);  // said once, at the start
    EXPECT_EQ(store->getInt("coins"), 9);

    fs::remove(blocker);
    store->endFrame();
    EXPECT_FALSE(store->hasPending());
    EXPECT_TRUE(log.contains("works again"));
    store.reset();
    EXPECT_EQ(SettingsStore::openFile(path())->getInt("coins"), 9);
}

INSTANTIATE_TEST_SUITE_P(Companions, BlockedCompanion,
                         ::testing::Values(CompanionCase{"DirectoryAtWal", "-wal", false},
                                           CompanionCase{"DirectoryAtShm", "-shm", false},
                                           CompanionCase{"FifoAtWal", "-wal", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnusualDisk, SomethingOtherThanAFileAtThePathIsLeftAloneAndTheGamePlaysOnMemory) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "directory");
        fs::remove_all(path());
        ASSERT_EQ(fifo ? mkfifo(path().c_str(), 0644) : mkdir(path().c_str(), 0755), 0);
        eng::log::Capture log;
        auto store = SettingsStore::openFile(path());  // a FIFO read would never return
        EXPECT_NE(store->backend().describe().find("memory"), std::string::npos);
        EXPECT_TRUE(log.contains(fifo ? "is a FIFO" : "is a directory"));
        store->setInt("coins", 3);
        EXPECT_TRUE(store->save());
        EXPECT_EQ(store->getInt("coins"), 3);
        EXPECT_TRUE(fifo ? fs::is_fifo(path()) : fs::is_directory(path()));
        EXPECT_TRUE(nothingMoved());
    }
}

TEST_F(UnusualDisk, AFullDiskAtStartPlaysOnTheStoredValuesAndSavesOnceThereIsRoom) {
    writeCoins();
    eng::log::Capture log;
    FileSizeCap full(1);  // SQLite cannot even size its shared-memory file
    ASSERT_TRUE(full.ok());
    auto store = SettingsStore::openFile(path());
    EXPECT_EQ(store->getInt("coins"), 7);
    EXPECT_TRUE(log.contains("cannot be saved for now"));
    store->setInt("coins", 8);
    store->endFrame();
    store->endFrame();
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(log.count(Level::Error), 1);
    full.lift();
    store->endFrame();
    EXPECT_FALSE(store->hasPending());
    store.reset();
    EXPECT_EQ(SettingsStore::openFile(path())->getInt("coins"), 8);
    EXPECT_TRUE(nothingMoved());
}

// Runs `body` in a child process in which the test folder is a read-only mount, which stops root
// as well as anyone else (permissions alone would not: root ignores them). Returns what `body`
// returned, or "skip: ..." when this machine allows no private mount.
std::string inReadOnlyFolder(const fs::path& folder, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "skip: no pipe";
    pid_t pid = fork();
    if (pid < 0) return "skip: no fork";
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        const char* where = folder.c_str();
        if (unshare(CLONE_NEWNS) != 0 && unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            out = "skip: no mount namespace";
        else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 mount(where, where, nullptr, MS_BIND, nullptr) != 0 ||
                 mount(nullptr, where, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            out = "skip: no read-only bind mount";
        else
            out = body();
        if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

TEST_F(UnusualDisk, AReadOnlyFolderPlaysOnTheStoredValuesAndSaysTheyCannotBeSaved) {
    writeCoins();
    std::string report = inReadOnlyFolder(dir, [&] {
        eng::log::Capture log;
        auto store = SettingsStore::openFile(path());
        std::string out = "coins " + std::to_string(store->getInt("coins"));
        store->setInt("coins", 12);
        for (int frame = 0; frame < 3; ++frame) store->endFrame();
        out += "; pending " + std::to_string(store->hasPending()) + "; now " + std::to_string(store->getInt("coins"));
        out += "; errors " + std::to_string(log.count(Level::Error));
        out += log.contains("cannot be saved for now") ? "; said" : "; silent";
        return out;
    });
    if (report.starts_with("skip:")) GTEST_SKIP() << report;
    EXPECT_EQ(report, "coins 7; pending 1; now 12; errors 1; said");
    EXPECT_TRUE(nothingMoved());
    EXPECT_EQ(SettingsStore::openFile(path())->getInt("coins"), 7);  // nothing was written there
}

TEST_F(UnusualDisk, CompanionFilesOfAnotherUserKeepTheFileAndItsValues) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to two users";
    writeCoins();
    // Root's connection makes -wal and -shm (readable by root only) and keeps them while the
    // player's copy, running as another user, starts.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM settings", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(fs::exists(path() + "-shm"));
    const uid_t player = 65534;  // nobody
    ASSERT_EQ(chown(dir.c_str(), player, player), 0);
    ASSERT_EQ(chown(path().c_str(), player, player), 0);
    for (const char* suffix : {"-wal", "-shm"}) ASSERT_EQ(chmod((path() + suffix).c_str(), 0600), 0);
    const std::string before = readBytes(path());

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string out = "no such user";
        if (setgid(player) == 0 && setuid(player) == 0) {
            eng::log::Capture log;
            auto store = SettingsStore::openFile(path());
            out = "coins " + std::to_string(store->getInt("coins"));
            out += log.contains("cannot be saved for now") ? "; said" : "; silent";
        }
        if (write(fds[1], out.data(), out.size()) < 0) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    sqlite3_close(other);
    EXPECT_EQ(report, "coins 7; said");
    EXPECT_TRUE(nothingMoved());
    EXPECT_EQ(readBytes(path()), before);
}

// Holds the write lock on the database from a connection of its own, as another program would.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const std::string& path) {
        ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK &&
              sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLockHolder() { release(); }
    void release() {
        if (db_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

TEST_F(UnusualDisk, AHeldWriteLockKeepsChangesPendingUntilItIsReleased) {
    writeCoins();
    auto store = SettingsStore::openFile(path());
    WriteLockHolder holder(path());
    ASSERT_TRUE(holder.ok());
    eng::log::Capture log;
    store->setInt("coins", 10);
    // Each of these frames tries once and goes on (bench_store measures how long one takes).
    for (int frame = 0; frame < 5; ++frame) store->endFrame();
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(log.count(Level::Error), 1);
    EXPECT_TRUE(log.contains("locked"));
    holder.release();
    store->endFrame();
    EXPECT_FALSE(store->hasPending());
    store.reset();
    EXPECT_EQ(SettingsStore::openFile(path())->getInt("coins"), 10);
}

TEST_F(UnusualDisk, ASecondRunningCopyPlaysOnAReadOnlyViewAndTheFirstKeepsSaving) {
    writeCoins();
    auto first = SettingsStore::openFile(path());
    eng::log::Capture log;
    auto second = SettingsStore::openFile(path());
    EXPECT_TRUE(log.contains("another running copy"));
    EXPECT_NE(second->backend().describe().find("read-only view"), std::string::npos);
    EXPECT_EQ(second->getInt("coins"), 7);
    second->setInt("coins", 100);  // played on, never written
    EXPECT_TRUE(second->save());
    first->setInt("gems", 2);
    EXPECT_TRUE(first->save());
    second.reset();
    first.reset();

    auto next = SettingsStore::openFile(path());  // the lock went with the first copy
    EXPECT_EQ(next->getInt("coins"), 7);
    EXPECT_EQ(next->getInt("gems"), 2);
    EXPECT_EQ(next->backend().describe().find("read-only"), std::string::npos);
}

}  // namespace
