// The log file stays bounded across runs and survives a disk that refuses writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;
using namespace eng;

class LogFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "stuntline-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        path = (dir / "game.log").string();
        log::setStderrLevel(log::Level::Error);  // the lines written here are not news
    }
    void TearDown() override {
        log::openFile("");
        log::setStderrLevel(log::Level::Info);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::vector<std::string> lines(const std::string& file) {
        std::ifstream in(file);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    fs::path dir;
    std::string path;
};

TEST_F(LogFile, RotatesIntoTheLastFewFilesOfBoundedSizeInOrder) {
    const log::FileLimits limits{.maxBytes = 400, .keep = 2};
    ASSERT_TRUE(log::openFile(path, limits));
    for (int i = 0; i < 100; ++i) log::info("line ", i);  // "[info] line 42" and so on
    log::openFile("");

    EXPECT_FALSE(fs::exists(path + ".3"));
    std::vector<std::string> all;
    for (const std::string& f : {path + ".2", path + ".1", path}) {
        ASSERT_TRUE(fs::exists(f)) << f;
        EXPECT_LE(fs::file_size(f), limits.maxBytes) << f;
        for (auto& l : lines(f)) all.push_back(l);
    }
    // The newest lines, whole and in order, end with the last one written.
    ASSERT_GT(all.size(), 20u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], "[info] line " + std::to_string(100 - all.size() + i));

    // A run that starts on a full file begins a fresh one.
    std::ofstream(path, std::ios::app) << std::string(500, 'x') << '\n';
    ASSERT_TRUE(log::openFile(path, limits));
    log::info("next run");
    log::openFile("");
    EXPECT_EQ(lines(path), std::vector<std::string>{"[info] next run"});
    EXPECT_EQ(lines(path + ".1").back(), std::string(500, 'x'));
}

TEST_F(LogFile, AFileSizeLimitDropsLinesInsteadOfKillingTheProcessAndWritingResumes) {
    ASSERT_TRUE(log::openFile(path));
    log::info("before the limit");
    auto old = signal(SIGXFSZ, SIG_IGN);  // as the program does at start
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit capped = saved;
    capped.rlim_cur = fs::file_size(path);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &capped), 0);
    for (int i = 0; i < 10; ++i) log::info("dropped ", i);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old);
    log::info("after the limit");
    log::openFile("");
    EXPECT_EQ(lines(path), (std::vector<std::string>{"[info] before the limit", "[info] after the limit"}));
}

TEST_F(LogFile, AFifoAtThePathIsRefusedAtOnce) {
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(log::openFile(path));  // opening it for writing would wait for a reader
    log::info("nowhere to go but stderr and sinks");
}

}  // namespace
