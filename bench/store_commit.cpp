// What the settings store costs a frame: committing a frame's changes to the SQLite file, and a
// frame whose commit meets a write lock held by another connection (it must give up at once and
// retry the next frame, never wait), and one on a file it cannot write (retried every frame).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/core/log.hpp"
#include "engine/store/settings_store.hpp"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path dir;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "stuntline-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string db() const { return (dir / "settings.db").string(); }
};

// A frame that changed a few values: the commit with its fsync.
void BM_FrameCommit(benchmark::State& state) {
    Folder f;
    auto store = eng::SettingsStore::openFile(f.db());
    int k = 0;
    for (auto _ : state) {
        store->setInt("Coins", ++k);
        store->setFloat("countMission", static_cast<float>(k));
        store->endFrame();
    }
    if (store->hasPending()) state.SkipWithError("a commit failed");
}
BENCHMARK(BM_FrameCommit)->Unit(benchmark::kMicrosecond);

// Another connection holds the write lock for the whole run.
void BM_FrameWhileAnotherHoldsTheWriteLock(benchmark::State& state) {
    Folder f;
    auto store = eng::SettingsStore::openFile(f.db());
    sqlite3* holder = nullptr;
    sqlite3_open(f.db().c_str(), &holder);
    sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    int k = 0;
    for (auto _ : state) {
        store->setInt("Coins", ++k);
        store->endFrame();
    }
    if (!store->hasPending()) state.SkipWithError("the lock was not held");
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}
BENCHMARK(BM_FrameWhileAnotherHoldsTheWriteLock)->Unit(benchmark::kMicrosecond);

// A directory stands where the write-ahead log goes: every frame tries to open the file again.
void BM_FrameOnAFileThatCannotBeWritten(benchmark::State& state) {
    Folder f;
    eng::SettingsStore::openFile(f.db())->setInt("Coins", 1);
    fs::create_directory(f.db() + "-wal");
    auto store = eng::SettingsStore::openFile(f.db());
    int k = 0;
    for (auto _ : state) {
        store->setInt("Coins", ++k);
        store->endFrame();
    }
    if (!store->hasPending()) state.SkipWithError("the file was written");
}
BENCHMARK(BM_FrameOnAFileThatCannotBeWritten)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
