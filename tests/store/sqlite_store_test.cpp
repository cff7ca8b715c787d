// The SQLite back end through the store: persistence across runs, the file format, damaged
// files, folders where no database can be made, and real write failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "engine/core/log.hpp"
#include "store_test_support.hpp"
#include "file_size_cap.hpp"

namespace {

using eng::SettingsStore;
using eng::StoreValue;
using eng::log::Level;
using namespace store_test;

// Floats compare by bit pattern (so -0 differs from 0); any NaN matches any NaN.
bool sameValue(const StoreValue& a, const StoreValue& b) {
    // The held type comes first: an int 3 and a float 3.0 are different values here.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        // NaN never equals itself and its bits may vary, so two NaNs are matched before the bytes
        // are compared.
        if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
        return std::memcmp(fa, &fb, sizeof fb) == 0;
    }
    return a == b;
}

std::string show(const StoreValue& v) {
    return std::visit([](const auto& x) { return ::testing::PrintToString(x); }, v);
}

// Runs one query on a separate connection, as a tool inspecting the file would.
std::vector<std::vector<std::string>> rawQuery(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::vector<std::string>> rows;
    char* error = nullptr;
    // The create flag lets a query make a new database file, which the OtherProgramsTable damage
    // case relies on.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* out, int n, char** vals, char**) {
                // SQLite takes a plain function pointer, so the lambda cannot capture rows and
                // gets it through the void pointer instead.
                auto& r = *static_cast<std::vector<std::vector<std::string>>*>(out);
                r.emplace_back();
                for (int i = 0; i < n; ++i) r.back().push_back(vals[i] ? vals[i] : "NULL");
                // Anything but zero would make SQLite stop the query.
                return 0;
            },
            &rows, &error);
    } else {
        // A non-fatal failure is used because the fatal assertions need a function that returns
        // void; the caller then gets an empty result.
        ADD_FAILURE() << "cannot open " << path;
    }
    if (error) ADD_FAILURE() << sql << ": " << error;
    sqlite3_free(error);
    // Reached on both paths, as SQLite wants even a handle whose open failed to be closed.
    sqlite3_close(db);
    return rows;
}

// The moved-aside databases in a folder (their -wal/-shm companions not counted).
std::vector<fs::path> movedDatabases(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        bool companion = name.ends_with("-wal") || name.ends_with("-shm") || name.ends_with("-journal");
        if (name.starts_with("settings.db.corrupt-") && !companion) out.push_back(e.path());
    }
    // Directory order is unspecified, so sorting gives the callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

class SqliteStore : public TempFolderTest {
protected:
    // movedDatabases looks for this file name as a prefix, so the two must change together.
    std::string path() const { return file("settings.db"); }
};

TEST_F(SqliteStore, ValuesWrittenInOneRunReadBackExactlyWithTheirTypesInTheNext) {
    const std::string longText(1 << 20, 'x');
    // Each literal's type chooses the stored type: 3 would be an int, 3.0f is a float. The entry
    // with an embedded zero byte gives its length, 3, because the text would otherwise end after
    // "a".
    const std::map<std::string, StoreValue> written{
        {"int.zero", 0},
        {"int.max", INT_MAX},
        {"int.min", INT_MIN},
        {"float.tenth", 0.1f},
        {"float.whole", 3.0f},  // must not come back as an integer
        {"float.negzero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.inf", std::numeric_limits<float>::infinity()},
        {"float.-inf", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"str.empty", std::string()},
        {"str.digits", std::string("42")},  // must not come back as an integer
        {"str.quotes", std::string("it's \"quoted\"; '' \\ %s ?1")},
        {"str.sql", std::string("x'); DROP TABLE settings; --")},
        {"str.unicode", std::string("ünïcødé ✓ 日本語 🚗")},
        {"str.long", longText},
        {"str.nul", std::string("a\0b", 3)},
        {"", 5},  // the empty key
        {"key with 'quotes' and \"more\"", 6},
        {"ключ 🔑", 7},
        {std::string(10000, 'k'), 8},
    };
    {
        // The inner scope destroys this store before the next open, so the values checked later
        // come from the file and not from memory.
        auto store = SettingsStore::openFile(path());
        for (const auto& [key, value] : written) {
            std::visit(
                [&, &key = key](const auto& v) {
                    using T = std::decay_t<decltype(v)>;
                    // The branch is chosen at compile time, since handing a string to setInt would
                    // not compile.
                    if constexpr (std::is_same_v<T, int>) store->setInt(key, v);
                    else if constexpr (std::is_same_v<T, float>) store->setFloat(key, v);
                    else store->setString(key, v);
                },
                value);
        }
        EXPECT_TRUE(std::isnan(store->getFloat("float.nan", 1.0f)));
        ASSERT_TRUE(store->save());
    }
    eng::log::Capture log;
    auto store = SettingsStore::openFile(path());
    EXPECT_EQ(log.count(Level::Warning) + log.count(Level::Error), 0);
    // Equal sizes, together with each written key being found below, prove that no extra key
    // appeared.
    ASSERT_EQ(store->values().size(), written.size());
    for (const auto& [key, value] : written) {
        auto it = store->values().find(key);
        ASSERT_NE(it, store->values().end()) << "key " << key.substr(0, 40);
        EXPECT_TRUE(sameValue(it->second, value))
            << "key " << key.substr(0, 40) << ": wrote " << show(value).substr(0, 40) << ", read "
            << show(it->second).substr(0, 40);
    }
    EXPECT_TRUE(std::isnan(store->getFloat("float.nan", 1.0f)));  // not the default, not 0
    // The value 3.0 and the text "42" both look like integers, so a lost type would show here as 3
    // or 42.
    EXPECT_EQ(store->getInt("float.whole", -1), -1);
    EXPECT_EQ(store->getInt("str.digits", -1), -1);
}

TEST_F(SqliteStore, FileIsWriteAheadLoggedWithTypedRows) {
    auto store = SettingsStore::openFile(path());
    EXPECT_NE(store->backend().describe().find(path()), std::string::npos);
    store->setInt("i", 1);
    store->setFloat("f", 2.0f);
    store->setString("s", "3");
    store->endFrame();
    // Seen from another connection while the store is open: the commit is on disk.
    EXPECT_EQ(rawQuery(path(), "PRAGMA journal_mode"), (std::vector<std::vector<std::string>>{{"wal"}}));
    // typeof reports how SQLite really stored the value: 2.0 stays real and "3" stays text, in
    // line with the type column.
    EXPECT_EQ(rawQuery(path(), "SELECT key, type, typeof(value) FROM settings ORDER BY key"),
              (std::vector<std::vector<std::string>>{
                  {"f", "float", "real"}, {"i", "int", "integer"}, {"s", "string", "text"}}));
}

TEST_F(SqliteStore, DeletionsPersist) {
    {
        auto store = SettingsStore::openFile(path());
        store->setInt("a", 1);
        store->setInt("b", 2);
        store->setInt("c", 3);
        store->endFrame();
        // Deleted in a later frame than it was written, so the delete has to remove a row already
        // in the file.
        store->deleteKey("a");
        store->endFrame();
    }
    {
        auto store = SettingsStore::openFile(path());
        EXPECT_EQ(store->values(), (std::map<std::string, StoreValue>{{"b", 2}, {"c", 3}}));
        // The clearing and the new value share one commit, and d must survive it: the old rows go
        // first.
        store->deleteAll();
        store->setInt("d", 4);
        store->endFrame();
    }
    auto store = SettingsStore::openFile(path());
    EXPECT_EQ(store->values(), (std::map<std::string, StoreValue>{{"d", 4}}));
}

TEST_F(SqliteStore, RowsThisVersionCannotReadAreSkippedWithAWarningAndCanBeOverwritten) {
    // The temporary store closes at the end of this statement, so the table exists and the file is
    // free for the raw query.
    SettingsStore::openFile(path())->setInt("good", 1);
    // Four of the five rows are unreadable: text in an int row, 2^40, which exceeds an int, an
    // unknown type and an empty type. The fifth, a whole number in a float row, is accepted.
    rawQuery(path(),
             "INSERT INTO settings VALUES('text.int', 'int', 'abc'), ('huge', 'int', 1099511627776),"
             " ('future', 'vector', x'00'), ('untyped', '', 3), ('hand.float', 'float', 2)");
    eng::log::Capture log;
    {
        auto store = SettingsStore::openFile(path());
        EXPECT_EQ(log.count(Level::Warning), 1);
        EXPECT_TRUE(log.contains("ignored 4 row(s)"));
        EXPECT_EQ(store->getInt("good"), 1);
        EXPECT_EQ(store->getFloat("hand.float"), 2.0f);  // an integer written by hand in a float row
        EXPECT_EQ(store->getInt("huge", -1), -1);
        EXPECT_FALSE(store->hasKey("future"));
        store->setInt("huge", 5);
        store->deleteKey("future");  // never loaded, still removed from the file
    }
    log.clear();
    auto store = SettingsStore::openFile(path());
    // Skipped rows stay in the file: of the four, "huge" was overwritten and "future" deleted,
    // which leaves "text.int" and "untyped".
    EXPECT_TRUE(log.contains("ignored 2 row(s)"));
    EXPECT_EQ(store->getInt("huge"), 5);
}

// Ways a file at the store's path can be unusable. Each writes the damage at `path`.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

// Adds the damage case to the SQLite fixture, so each case starts with its own path().
class DamagedFile : public SqliteStore, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFile, IsMovedAsideWithItsCompanionsAndTheStoreStartsFresh) {
    GetParam().damage(path());
    // Taken before the store opens the file, to prove later that moving it changed no byte. The
    // empty suffix stands for the database itself.
    std::map<std::string, std::string> before;  // suffix -> bytes
    for (const char* suffix : {"", "-wal", "-shm"})
        if (fs::exists(path() + suffix)) before[suffix] = readBytes(path() + suffix);
    // Makes sure the case left a file to move; without one the store would simply start new and
    // the test would show nothing.
    ASSERT_TRUE(before.count(""));

    eng::log::Capture log;
    {
        auto store = SettingsStore::openFile(path());
        auto moved = movedDatabases(dir);
        ASSERT_EQ(moved.size(), 1u);
        const std::string target = moved[0].string();
        for (const auto& [suffix, bytes] : before) {
            ASSERT_TRUE(fs::exists(target + suffix)) << target << suffix;
            // Comparing inside EXPECT_TRUE keeps kilobytes of binary data out of a failure
            // message.
            EXPECT_TRUE(readBytes(target + suffix) == bytes) << target << suffix << " changed";
        }
        bool named = false;
        // One error line must hold the full new path, so a player can find the old data.
        for (const auto& e : log.entries()) named |= e.level == Level::Error && e.text.find(target) != std::string::npos;
        EXPECT_TRUE(named) << "no error line names " << target;

        EXPECT_TRUE(store->values().empty());
        EXPECT_EQ(store->getInt("coins", 10), 10);
        // Rules out the in-memory fallback, which would also start empty and accept the save.
        EXPECT_EQ(store->backend().describe().find("memory"), std::string::npos);
        store->setInt("coins", 20);
        EXPECT_TRUE(store->save());
    }
    log.clear();
    auto store = SettingsStore::openFile(path());
    EXPECT_EQ(store->getInt("coins"), 20);
    EXPECT_EQ(log.count(Level::Warning) + log.count(Level::Error), 0);
    // Still one: the fresh database was accepted on the second open and not moved aside as well.
    EXPECT_EQ(movedDatabases(dir).size(), 1u);
}

void writeValidStore(const std::string& path) {
    auto store = SettingsStore::openFile(path);
    // 300 values of 100 characters make about 30,000 bytes, more than seven pages of 4096, so the
    // cases below have pages to damage beyond the first.
    for (int i = 0; i < 300; ++i) store->setString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
    store->save();
}

// The cases range from files that are not databases, through real ones damaged in part, to a
// healthy database whose settings table has other columns. All must end the same way.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedFile,
    ::testing::Values(
        DamageCase{"RandomBytes", [](const std::string& p) { writeBytes(p, randomBytes(8192, 1)); }},
        DamageCase{"RandomBytesWithLogFiles",
                   [](const std::string& p) {
                       writeBytes(p, randomBytes(8192, 2));
                       writeBytes(p + "-wal", randomBytes(5000, 3));
                       writeBytes(p + "-shm", randomBytes(32768, 4));
                   }},
        DamageCase{"GarbledPages",
                   [](const std::string& p) {
                       writeValidStore(p);
                       std::string bytes = readBytes(p);
                       ASSERT_GT(bytes.size(), 3 * 4096u);
                       // The first 4096 bytes are kept, so the file still begins with a valid
                       // SQLite header and the damage lies further in.
                       std::string noise = randomBytes(bytes.size() - 4096, 5);
                       bytes.replace(4096, noise.size(), noise);
                       writeBytes(p, bytes);
                   }},
        DamageCase{"GarbledPagesBesideALog",
                   [](const std::string& p) {
                       writeValidStore(p);
                       std::string bytes = readBytes(p);
                       // Replaces the second block of 4096 bytes and leaves the rest, then puts a
                       // log of noise beside it.
                       bytes.replace(4096, 4096, randomBytes(4096, 6));
                       writeBytes(p, bytes);
                       writeBytes(p + "-wal", randomBytes(10000, 7));
                   }},
        DamageCase{"EmptyBesideALog",
                   [](const std::string& p) {
                       // An empty file alone is a new database to SQLite; the leftover log is what
                       // makes this a damaged one.
                       writeBytes(p, "");
                       writeBytes(p + "-wal", randomBytes(10000, 8));
                   }},
        DamageCase{"Truncated",
                   [](const std::string& p) {
                       writeValidStore(p);
                       std::string bytes = readBytes(p);
                       // The header at the front still gives the page count of the whole file,
                       // while half of the bytes are gone.
                       writeBytes(p, bytes.substr(0, bytes.size() / 2));
                   }},
        DamageCase{"OtherProgramsTable",
                   [](const std::string& p) { rawQuery(p, "CREATE TABLE settings(name TEXT, amount INTEGER)"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStore, ASecondDamagedFileDoesNotReplaceTheFirstMovedOne) {
    const std::string first = randomBytes(4096, 10), second = randomBytes(4096, 11);
    writeBytes(path(), first);
    // Opening and dropping the store moves the first file aside and leaves a new database at the
    // path.
    SettingsStore::openFile(path());
    writeBytes(path(), second);  // replaces the fresh database made by the first open
    eng::log::Capture log;
    SettingsStore::openFile(path());
    auto moved = movedDatabases(dir);
    ASSERT_EQ(moved.size(), 2u);
    // A set, because the sorted names need not say which file was moved first.
    std::set<std::string> contents{readBytes(moved[0]), readBytes(moved[1])};
    EXPECT_TRUE(contents == (std::set<std::string>{first, second})) << "a moved file was overwritten";
}

TEST_F(SqliteStore, WhereNoDatabaseCanBeMadeTheGameRunsOnMemoryAndSaysSo) {
    writeBytes(file("blocker"), "a file where a folder should be");
    eng::log::Capture log;
    // A path through a regular file cannot be created even by root, so the failure does not depend
    // on permissions.
    auto store = SettingsStore::openFile(file("blocker/sub/settings.db"));
    EXPECT_GE(log.count(Level::Error), 1);
    EXPECT_TRUE(log.contains("will not be saved"));
    EXPECT_NE(store->backend().describe().find("memory"), std::string::npos);
    store->setInt("coins", 5);
    // The memory store reports success, so the game does not treat each save as a new failure.
    EXPECT_TRUE(store->save());
    store->endFrame();
    EXPECT_EQ(store->getInt("coins"), 5);
    EXPECT_EQ(readBytes(file("blocker")), "a file where a folder should be");
}

TEST_F(SqliteStore, FolderIsCreatedForANewDatabase) {
    const std::string nested = file("a/b/settings.db");
    // The store is closed at the end of the statement, so the next line reads the value from disk.
    SettingsStore::openFile(nested)->setInt("x", 1);
    EXPECT_EQ(SettingsStore::openFile(nested)->getInt("x"), 1);
}

TEST_F(SqliteStore, ARealWriteFailureKeepsValuesDirtyUntilTheDiskTakesThemAgain) {
    eng::log::Capture log;
    auto store = SettingsStore::openFile(path());
    store->setInt("small", 1);
    ASSERT_TRUE(store->save());
    // The log must start below the cap of 65536 bytes, so the failure comes from the big value and
    // not from its earlier size.
    ASSERT_LT(fs::file_size(path() + "-wal"), 65536u);
    // 1 MiB is sixteen times the cap, so this value cannot fit under it.
    const std::string big(1 << 20, 'b');
    {
        FileSizeCap cap(65536);
        ASSERT_TRUE(cap.ok());
        store->setString("big", big);
        for (int frame = 0; frame < 3; ++frame) store->endFrame();
        EXPECT_TRUE(store->hasPending());
        EXPECT_FALSE(store->save());
    }
    // Three frames and one save failed, four tries in one streak, and were reported once.
    EXPECT_EQ(log.count(Level::Error), 1);
    EXPECT_EQ(store->getString("big"), big);
    store->setInt("small", 2);
    // One frame end now commits the value left over from the failures together with the new small
    // = 2.
    store->endFrame();
    EXPECT_FALSE(store->hasPending());
    EXPECT_TRUE(log.contains("works again"));
    // Closes the store first, so the reopened one has to load its values from the file.
    store.reset();

    store = SettingsStore::openFile(path());
    EXPECT_EQ(store->getString("big"), big);
    EXPECT_EQ(store->getInt("small"), 2);
}

// Sets or clears environment variables for one test and restores them.
class EnvOverride {
public:
    void set(const char* name, const char* value) {
        // The old value is kept on the first call for a name alone, so setting it twice still
        // restores what was there before the test. An empty optional marks a variable that was not
        // set, which differs from one set to an empty string.
        if (!saved_.count(name)) {
            const char* old = getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        // A null value removes the variable.
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvOverride() {
        for (auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(SqliteStore, DefaultDataFolderFollowsXdgAndIsCreated) {
    const std::string xdg = file("xdg"), home = file("home");
    struct Case {
        // No value leaves the variable unset; an empty string sets it to nothing. Both must fall
        // back to HOME.
        std::optional<std::string> xdgValue;
        std::string expected;
    };
    const Case cases[] = {
        {xdg, xdg + "/MyApp/"},
        {std::nullopt, home + "/.local/share/MyApp/"},
        {std::string(), home + "/.local/share/MyApp/"},
        {std::string("relative/dir"), home + "/.local/share/MyApp/"},  // not absolute: ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdgValue ? "XDG_DATA_HOME=" + *c.xdgValue : "XDG_DATA_HOME unset");
        // Created inside the loop, so each case ends with the real environment restored before the
        // next one begins.
        EnvOverride env;
        // HOME points into the test folder, so the fallback cases do not create folders in the
        // real home.
        env.set("HOME", home.c_str());
        env.set("XDG_DATA_HOME", c.xdgValue ? c.xdgValue->c_str() : nullptr);
        EXPECT_EQ(eng::defaultDataFolder("MyApp"), c.expected);
        EXPECT_TRUE(fs::is_directory(c.expected));
    }
}

}  // namespace
