// The store's own rules (types, defaults, when and what it commits, failure handling), seen
// through a back end that records every commit.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "store_test_support.hpp"

namespace {

using eng::SettingsStore;
using eng::StoreValue;
using store_test::FakeBackend;
using store_test::FakeState;

// The test keeps its own pointer to the state behind the back end, so it can still inspect the
// commits after the store is destroyed. Stores from repeated open() calls share that state.
class StoreLogic : public ::testing::Test {
protected:
    std::shared_ptr<FakeState> backend = std::make_shared<FakeState>();
    std::unique_ptr<SettingsStore> open() { return std::make_unique<SettingsStore>(std::make_unique<FakeBackend>(backend)); }
};

TEST(SettingsStore, ReadsOfMissingOrOtherTypedKeysGiveTheReadersDefault) {
    auto store = SettingsStore::inMemory();
    store->setInt("i", 42);
    store->setFloat("f", 2.5f);
    store->setString("s", "text");

    EXPECT_EQ(store->getInt("i", 7), 42);
    EXPECT_EQ(store->getFloat("f", 7.0f), 2.5f);
    EXPECT_EQ(store->getString("s", "d"), "text");

    // All six crossings of stored type and getter. The defaults differ from the stored numbers, so
    // a converted value, such as 2 from 2.5, could not pass for the default.
    EXPECT_EQ(store->getInt("f", 7), 7);
    EXPECT_EQ(store->getInt("s", 7), 7);
    EXPECT_EQ(store->getFloat("i", 7.5f), 7.5f);  // an integer is not widened to a float
    EXPECT_EQ(store->getFloat("s", 7.5f), 7.5f);
    EXPECT_EQ(store->getString("i", "d"), "d");
    EXPECT_EQ(store->getString("f", "d"), "d");

    EXPECT_EQ(store->getInt("missing"), 0);
    EXPECT_EQ(store->getInt("missing", -3), -3);
    EXPECT_EQ(store->getFloat("missing", 1.25f), 1.25f);
    EXPECT_EQ(store->getString("missing", "fallback"), "fallback");
    EXPECT_FALSE(store->hasKey("missing"));
    EXPECT_TRUE(store->hasKey("f"));

    // Writing another type replaces the value and its type.
    store->setString("i", "now a string");
    EXPECT_EQ(store->getInt("i", -1), -1);
    EXPECT_EQ(store->getString("i"), "now a string");
}

TEST_F(StoreLogic, StartsWithTheBackendsValues) {
    // Must be filled in before open(), because the store takes its starting values from the back
    // end when it is made.
    backend->initial = {{"coins", 300}, {"volume", 0.5f}, {"name", std::string("ace")}};
    auto store = open();
    EXPECT_EQ(store->getInt("coins"), 300);
    EXPECT_EQ(store->getFloat("volume"), 0.5f);
    EXPECT_EQ(store->getString("name"), "ace");
    // Loaded values do not count as changes; otherwise the first frame would write everything
    // back.
    EXPECT_FALSE(store->hasPending());
}

TEST_F(StoreLogic, EndFrameCommitsEveryDirtyValueInOneTransactionAndIdleFramesNothing) {
    auto store = open();
    store->endFrame();
    // attempts counts failed commits too, while commits holds the successful ones, so zero here
    // means the back end was not asked at all.
    EXPECT_EQ(backend->attempts, 0);

    store->setInt("a", 1);
    // The second write replaces the first within the frame, so the commit below carries a = 2
    // once.
    store->setInt("a", 2);
    store->setFloat("b", 0.25f);
    store->setString("c", "x");
    EXPECT_EQ(store->getInt("a"), 2);  // visible before any commit
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(backend->attempts, 0);

    store->endFrame();
    ASSERT_EQ(backend->commits.size(), 1u);
    std::map<std::string, StoreValue> expected{{"a", 2}, {"b", 0.25f}, {"c", std::string("x")}};
    EXPECT_EQ(backend->commits[0].values, expected);
    EXPECT_TRUE(backend->commits[0].erased.empty());
    EXPECT_FALSE(backend->commits[0].eraseAll);
    EXPECT_FALSE(store->hasPending());

    store->endFrame();
    store->endFrame();
    EXPECT_EQ(backend->attempts, 1);

    store->setInt("a", 3);
    store->endFrame();
    ASSERT_EQ(backend->commits.size(), 2u);
    EXPECT_EQ(backend->commits[1].values, (std::map<std::string, StoreValue>{{"a", 3}}));  // only what changed
}

TEST_F(StoreLogic, SaveCommitsAtOnce) {
    auto store = open();
    // With nothing pending, save reports success without going to the back end.
    EXPECT_TRUE(store->save());
    EXPECT_EQ(backend->attempts, 0);
    store->setInt("rate", 1);
    EXPECT_TRUE(store->save());
    ASSERT_EQ(backend->commits.size(), 1u);
    EXPECT_EQ(backend->commits[0].values.at("rate"), StoreValue(1));
    // save has already cleared the pending change, so the frame end must not commit it a second
    // time.
    store->endFrame();
    EXPECT_EQ(backend->attempts, 1);
}

// What reaches the back end after a sequence of deletes and writes within one frame.
struct DeleteCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    void (*run)(SettingsStore&);
    // The first three expectations describe the commit; visible is what the store itself shows
    // before that commit.
    std::map<std::string, StoreValue> values;
    std::vector<std::string> erased;
    bool eraseAll;
    std::map<std::string, StoreValue> visible;
};

class StoreDeletes : public StoreLogic, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(StoreDeletes, CommitMatchesWhatTheGameSees) {
    backend->initial = {{"k", 1}, {"other", 2}};
    auto store = open();
    GetParam().run(*store);
    // Compared before endFrame, since deletes must take effect for readers at once.
    EXPECT_EQ(store->values(), GetParam().visible);
    store->endFrame();
    ASSERT_EQ(backend->commits.size(), 1u);
    EXPECT_EQ(backend->commits[0].values, GetParam().values);
    EXPECT_EQ(backend->commits[0].erased, GetParam().erased);
    EXPECT_EQ(backend->commits[0].eraseAll, GetParam().eraseAll);
}

// A write after a delete cancels the erasure, so k = 5 is sent alone. A delete after a write is
// still sent, even for "new", which the back end never held. deleteAll drops the earlier k = 9 and
// makes a later single delete needless, so erased stays empty.
INSTANTIATE_TEST_SUITE_P(
    Sequences, StoreDeletes,
    ::testing::Values(
        DeleteCase{"DeleteStoredKey", [](SettingsStore& s) { s.deleteKey("k"); }, {}, {"k"}, false, {{"other", 2}}},
        DeleteCase{"DeleteTwice", [](SettingsStore& s) { s.deleteKey("k"); s.deleteKey("k"); }, {}, {"k"}, false,
                   {{"other", 2}}},
        DeleteCase{"DeleteThenWrite", [](SettingsStore& s) { s.deleteKey("k"); s.setInt("k", 5); }, {{"k", 5}}, {},
                   false, {{"k", 5}, {"other", 2}}},
        DeleteCase{"WriteThenDelete", [](SettingsStore& s) { s.setInt("new", 5); s.deleteKey("new"); }, {}, {"new"},
                   false, {{"k", 1}, {"other", 2}}},
        DeleteCase{"DeleteAllThenWrite",
                   [](SettingsStore& s) { s.setInt("k", 9); s.deleteAll(); s.setFloat("f", 1.5f); },
                   {{"f", 1.5f}}, {}, true, {{"f", 1.5f}}},
        DeleteCase{"DeleteAllThenDelete", [](SettingsStore& s) { s.deleteAll(); s.deleteKey("k"); }, {}, {}, true,
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreLogic, FailedCommitKeepsValuesDirtyRetriesEachFrameAndLogsOncePerStreak) {
    eng::log::Capture log;
    auto store = open();
    backend->fail = true;
    store->setInt("coins", 100);
    // The key was never stored, yet its erasure is queued and must survive the failures like a
    // value.
    store->deleteKey("old");
    for (int frame = 0; frame < 5; ++frame) store->endFrame();
    EXPECT_EQ(backend->attempts, 5);
    EXPECT_EQ(log.count(eng::log::Level::Error), 1);
    EXPECT_TRUE(log.contains("disk full (simulated)"));
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(store->getInt("coins"), 100);

    store->setInt("coins", 150);
    store->setString("car", "3");
    // An explicit save during the streak fails too, but adds no second error line.
    EXPECT_FALSE(store->save());
    EXPECT_EQ(log.count(eng::log::Level::Error), 1);

    backend->fail = false;
    // The first commit that succeeds carries everything gathered since the failures began, with
    // the latest value of coins, 150 and not 100.
    store->endFrame();
    ASSERT_EQ(backend->commits.size(), 1u);
    EXPECT_EQ(backend->commits[0].values,
              (std::map<std::string, StoreValue>{{"car", std::string("3")}, {"coins", 150}}));
    EXPECT_EQ(backend->commits[0].erased, std::vector<std::string>{"old"});
    EXPECT_FALSE(store->hasPending());
    EXPECT_TRUE(log.contains("works again"));

    // A new failure streak is reported again.
    backend->fail = true;
    // Two more failing frames add one error, which brings the total to 2.
    store->setInt("coins", 200);
    store->endFrame();
    store->endFrame();
    EXPECT_EQ(log.count(eng::log::Level::Error), 2);
}

TEST_F(StoreLogic, DestructionCommitsWhatIsPendingOrSaysWhatWasLost) {
    // The temporary store is destroyed at the end of this statement, so its destructor makes the
    // commit.
    open()->setInt("a", 1);
    ASSERT_EQ(backend->commits.size(), 1u);
    EXPECT_EQ(backend->commits[0].values.at("a"), StoreValue(1));

    eng::log::Capture log;
    backend->fail = true;
    open()->setInt("b", 2);
    EXPECT_EQ(log.count(eng::log::Level::Error), 2);  // the failed commit, then the loss
    EXPECT_TRUE(log.contains("lost"));
}

}  // namespace
