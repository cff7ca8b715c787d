// httpGet through fakes of the fetcher program: whatever the fetcher does (missing, hanging,
// crashing, writing garbage or too much), the caller gets the promised failure and one warning,
// within the time bound, with no child process or descriptor left behind.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/log.hpp"
#include "engine/net/http.hpp"

namespace {

using eng::net::HttpOptions;
using eng::net::HttpResult;
using eng::net::httpGet;

// The fakes make no connection, so this address is just text to be passed on and found again in
// the log.
constexpr const char* kUrl = "http://127.0.0.1:9/page";

// The count includes the "." and ".." entries and the descriptor opendir itself holds. That
// surplus is the same on every call, so compare two results and do not read one as an exact
// number.
int openFdCount() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// True when this process has no child at all, running or zombie.
bool noChildren() {
    int status = 0;
    // With WNOHANG a running child gives 0 and a zombie gives its pid, which also reaps it. Just
    // the ECHILD error means there was no child to wait for.
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

class FakeFetcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/fake-fetch-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        if (const char* real = std::getenv("STUNTLINE_FETCH")) saved_ = real;
    }
    void TearDown() override {
        if (saved_.empty())
            unsetenv("STUNTLINE_FETCH");
        else
            setenv("STUNTLINE_FETCH", saved_.c_str(), 1);
        // rmdir removes empty folders only, so the script has to be deleted first.
        std::remove((dir_ + "/fetch").c_str());
        rmdir(dir_.c_str());
    }
    // Makes a shell script the fetcher.
    void useFake(const std::string& script) {
        const std::string path = dir_ + "/fetch";
        // The temporary stream closes at the end of the statement. That must come before the
        // script is run, since Linux refuses to execute a file that is still open for writing.
        std::ofstream(path, std::ios::trunc) << "#!/bin/sh\n" << script << "\n";
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
        setenv("STUNTLINE_FETCH", path.c_str(), 1);
    }
    std::string dir_;
    // Empty stands for a variable that was not set, and TearDown then unsets it.
    std::string saved_;
};

// The shared contract for a failed request. The capture must cover a single httpGet call, because
// exactly one warning is expected, and it must carry both the URL and the returned error.
void expectFailure(const HttpResult& r, const eng::log::Capture& log, const std::string& reason) {
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty()) << r.body.substr(0, 80);
    EXPECT_NE(r.error.find(reason), std::string::npos) << r.error;
    EXPECT_EQ(log.count(eng::log::Level::Warning), 1);
    EXPECT_TRUE(log.contains(kUrl));
    EXPECT_TRUE(log.contains(r.error));
}

TEST_F(FakeFetcherTest, MissingFetcherIsAFailureThatSaysSo) {
    setenv("STUNTLINE_FETCH", (dir_ + "/no-such-program").c_str(), 1);
    eng::log::Capture log;
    expectFailure(httpGet(kUrl), log, "fetcher missing");
    EXPECT_TRUE(log.contains("no-such-program"));
}

TEST_F(FakeFetcherTest, SoundFrameIsTheAnswerAndCarriesTheRequest) {
    // Echoes its command line and what it inherited as the body.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("FAKE_FETCH_SECRET", "leaked", 1);
    // The header fields are the status, the length of the error text and the length of the body.
    // ${#b} fills in the last one, so the declared length matches what follows.
    useFake("b=\"$* home=${HOME:-none} secret=${FAKE_FETCH_SECRET:-none} no_proxy=$no_proxy\"\n"
            "printf 'fetch/1 200 0 %d\\n%s' ${#b} \"$b\"");
    HttpOptions opts;
    // Seconds become milliseconds on the command line: 2.5 turns into 2500. The negative redirect
    // limit below is passed as 0.
    opts.totalTimeoutSeconds = 2.5;
    opts.connectTimeoutSeconds = -1;  // falls back to the default
    opts.maxBodyBytes = 500;
    opts.truncateLongBody = true;
    opts.maxRedirects = -4;
    eng::log::Capture log;
    HttpResult r = httpGet(kUrl, opts);
    // Done before the ASSERT, which would leave the test early on failure and keep the variable
    // set for later tests.
    unsetenv("FAKE_FETCH_SECRET");
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.status, 200);
    // The fetcher gets a reduced environment: HOME and the planted variable are absent while
    // no_proxy comes through. The "--" ends the options ahead of the URL.
    EXPECT_EQ(r.body, std::string("--connect-timeout-ms 3000 --timeout-ms 2500 --max-body-bytes 500 --max-redirects 0 "
                                  "--truncate -- ") +
                          kUrl + " home=none secret=none no_proxy=127.0.0.1");
    EXPECT_EQ(log.count(eng::log::Level::Warning), 0);
}

TEST_F(FakeFetcherTest, BadOutputOrExitIsRejected) {
    struct Case {
        const char* name;
        const char* script;
        const char* reason;
    };
    // The frames are wrong in one respect at a time. "200 0 5" followed by "abc" promises five
    // bytes and delivers three, and "0 0 0" reports a failure with no error text. The last case is
    // a well-formed failure, whose seven-byte reason "refused" must reach the caller.
    const Case cases[] = {
        {"no output", "exit 0", "malformed answer"},
        {"not a frame", "echo '<html>hello</html>'", "malformed answer"},
        {"body shorter than declared", "printf 'fetch/1 200 0 5\\nabc'", "malformed answer"},
        {"bytes after the body", "printf 'fetch/1 200 0 3\\nabcdef'", "malformed answer"},
        {"answer with an error text", "printf 'fetch/1 200 2 0\\nno'", "malformed answer"},
        {"failure without a reason", "printf 'fetch/1 0 0 0\\n'", "malformed answer"},
        {"failure with a body", "printf 'fetch/1 0 2 3\\nnoabc'", "malformed answer"},
        {"status out of range", "printf 'fetch/1 42 0 0\\n'", "malformed answer"},
        {"signed length", "printf 'fetch/1 200 0 +3\\nabc'", "malformed answer"},
        {"declared body over the cap", "printf 'fetch/1 200 0 1001\\n'; head -c 1001 /dev/zero", "malformed answer"},
        {"sound frame, failing exit", "printf 'fetch/1 200 0 2\\nok'; exit 3", "exited with status 3"},
        {"crashes", "kill -SEGV $$", "killed by signal 11"},
        {"floods its output", "exec cat /dev/zero", "wrote more than"},
        {"reports its own failure", "printf 'fetch/1 0 7 0\\nrefused'", "refused"},
    };
    HttpOptions opts;
    // One byte below the 1001 that the over-the-cap case declares.
    opts.maxBodyBytes = 1000;
    // Taken once before the loop, so a descriptor leaked by any one case shows up in the final
    // comparison.
    const int fdsBefore = openFdCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useFake(c.script);
        eng::log::Capture log;
        expectFailure(httpGet(kUrl, opts), log, c.reason);
        EXPECT_TRUE(noChildren());
    }
    EXPECT_EQ(openFdCount(), fdsBefore);
}

TEST_F(FakeFetcherTest, HangingFetcherIsKilledWithinTheBound) {
    // The second keeps its output open through a background child after it exits itself.
    const char* scripts[] = {"exec sleep 60", "sleep 60 &\nexit 0"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        useFake(script);
        HttpOptions opts;
        opts.totalTimeoutSeconds = 0.2;
        eng::log::Capture log;
        const auto start = std::chrono::steady_clock::now();
        HttpResult r = httpGet(kUrl, opts);
        // Measured before the checks run, so their cost does not count towards the bound.
        const auto took = std::chrono::steady_clock::now() - start;
        expectFailure(r, log, "still running");
        // The bound is the time-out plus the fetcher's grace; far below the fake's minute.
        EXPECT_LT(took, std::chrono::seconds(10));
        // The background sleep of the second script is a grandchild, which waitpid does not
        // report; this covers the fetcher itself.
        EXPECT_TRUE(noChildren());
    }
}

}  // namespace
