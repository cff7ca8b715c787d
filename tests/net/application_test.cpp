/*
 * Exercises the eng::app calls that touch the host system: picking a data folder, opening web
 * links and starting child programs. Folder tests steer the choice through environment variables
 * that are restored at scope end, and compare the result with paths under a scratch tree. Link
 * tests swap the opener for a recording function, so the outcome depends on the URL check and on
 * what that function returns. Process tests start real small programs and look at their exit
 * status or the returned value.
 */
#include "engine/services/application.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "engine/core/log.hpp"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied into a string first, because the pointer from getenv may become
    // invalid once setenv changes the variable. A null value unsets the variable, which is a
    // different case from setting it to "".
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Held as a bare pointer, so the name must outlive this object; string literals do.
    const char* name_;
    // Stays empty when the variable did not exist, so the destructor unsets it instead of leaving
    // an empty value behind.
    std::optional<std::string> old_;
};

// Wiping the tree first keeps leftovers of an earlier run from satisfying a check. Tests need
// different names, or one would delete the other's files.
fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(STUNTLINE_BINARY_DIR) / "test_application" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(DataFolder, FollowsXdgDataHomeThenHome) {
    const fs::path root = scratch("data");
    {
        ScopedEnv xdg("XDG_DATA_HOME", (root / "xdg").c_str());
        const std::string folder = eng::app::dataFolder("someapp");
        EXPECT_EQ(folder, (root / "xdg" / "someapp").string());
        EXPECT_TRUE(fs::is_directory(folder));
    }
    // Unset, empty and relative values must all fall through to HOME.
    const char* notXdg[] = {nullptr, "", "relative/path"};
    for (const char* value : notXdg) {
        SCOPED_TRACE(value ? value : "(unset)");
        ScopedEnv xdg("XDG_DATA_HOME", value);
        ScopedEnv home("HOME", (root / "home").c_str());
        const std::string folder = eng::app::dataFolder("someapp");
        EXPECT_EQ(folder, (root / "home" / ".local" / "share" / "someapp").string());
        EXPECT_TRUE(fs::is_directory(folder));
    }
}

TEST(DataFolder, RefusesNamesThatLeaveTheFolder) {
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(name);
        eng::log::Capture log;
        EXPECT_EQ(eng::app::dataFolder(name), "");
        EXPECT_EQ(log.count(eng::log::Level::Error), 1);
    }
}

class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::app::setUrlOpener([this](const std::string& url) {
            opened.push_back(url);
            return openerSucceeds;
        });
    }
    // The installed lambda holds this fixture's pointer, so it has to be dropped before the
    // fixture is destroyed.
    void TearDown() override { eng::app::setUrlOpener({}); }
    std::vector<std::string> opened;
    bool openerSucceeds = true;
};

TEST_F(OpenUrlTest, RefusesAnythingButWebUrls) {
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(document.cookie)",
        "-https://example.com/",  // would reach xdg-open as an option
        "--help",
        "ftp://example.com/",
        "https://",
        "https://example.com/\n--version",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        eng::log::Capture log;
        EXPECT_FALSE(eng::app::openUrl(url));
        EXPECT_EQ(log.count(eng::log::Level::Warning), 1);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(OpenUrlTest, WebUrlReachesTheOpenerUnchanged) {
    const std::string url = "https://stuntline-studio.example/privacy?lang=en&v=2#top";
    EXPECT_TRUE(eng::app::openUrl(url));
    // An upper-case scheme is accepted too, and the text keeps its letter case.
    EXPECT_TRUE(eng::app::openUrl("HTTP://Example.com/x"));
    const std::vector<std::string> expected = {url, "HTTP://Example.com/x"};
    EXPECT_EQ(opened, expected);
}

TEST_F(OpenUrlTest, OpenerFailureIsReported) {
    openerSucceeds = false;
    eng::log::Capture log;
    EXPECT_FALSE(eng::app::openUrl("https://example.com/"));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.contains("https://example.com/"));
}

TEST(Spawn, PassesArgumentsLiterallyWithoutAShell) {
    const fs::path dir = scratch("spawn");
    // Shell syntax in an argument must reach the program as plain characters.
    const std::string name = "a;b $(echo x) `c` | d > e";
    // The caller owns the child here and must reap it with waitpid.
    pid_t pid = eng::app::spawnProcess({"touch", (dir / name).string()});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> made;
    // Listing the whole folder also exposes extra files, such as the "a" a shell would create by
    // splitting at the semicolon.
    for (auto& entry : fs::directory_iterator(dir)) made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{name});
}

TEST(Spawn, MissingProgramIsAFailureNotACrash) {
    eng::log::Capture log;
    EXPECT_EQ(eng::app::spawnProcess({"no-such-program-for-this-test"}), -1);
    EXPECT_FALSE(eng::app::spawnDetached({"no-such-program-for-this-test"}));
    EXPECT_FALSE(eng::app::spawnDetached({}));
    EXPECT_EQ(log.count(eng::log::Level::Warning), 3);
}

TEST(Spawn, DetachedStartReturnsAtOnce) {
    // `true` exits by itself; the reaper thread collects it, so no zombie is left behind.
    EXPECT_TRUE(eng::app::spawnDetached({"true"}));
}

}  // namespace
