/*
 * Tests get two ways to drive a store: real files under a folder made by SetUp, or an in-memory
 * back end. For the latter, the test and FakeBackend share one FakeState, so the test can set its
 * values or flip its failure flag at any moment and read the recorded commits afterwards.
 */
#pragma once
// Helpers shared by the settings store tests: a scratch folder, file bytes, a scriptable back end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "engine/store/settings_store.hpp"

namespace store_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "stuntline-store-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so dir can be set only after it succeeds.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // With the error code passed in, a failed removal does not throw out of the teardown.
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

// A file that cannot be opened gives an empty string, just like an empty file.
inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same seed gives the same bytes on every run.
inline std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// A back end that keeps what it was given and fails when told to.
struct FakeState {
    struct Commit {
        std::map<std::string, eng::StoreValue> values;
        std::vector<std::string> erased;
        bool eraseAll;
    };
    std::map<std::string, eng::StoreValue> initial;
    bool fail = false;
    int attempts = 0;
    std::vector<Commit> commits;  // successful ones only
};

class FakeBackend final : public eng::StoreBackend {
public:
    explicit FakeBackend(std::shared_ptr<FakeState> s) : s_(std::move(s)) {}
    // Commits are not merged into this, so a reload sees only the initial values.
    std::map<std::string, eng::StoreValue> loadAll() override { return s_->initial; }
    bool commit(const std::map<std::string, eng::StoreValue>& values, const std::vector<std::string>& erased,
                bool eraseAll) override {
        // Counted before the failure check: two failed tries and one success leave attempts at 3
        // and one entry in commits.
        ++s_->attempts;
        if (s_->fail) return false;
        s_->commits.push_back({values, erased, eraseAll});
        return true;
    }
    std::string describe() const override { return "fake back end"; }
    // Follows the flag as it is now, not the outcome of the last commit.
    std::string lastError() const override { return s_->fail ? "disk full (simulated)" : ""; }

private:
    std::shared_ptr<FakeState> s_;
};

}  // namespace store_test
