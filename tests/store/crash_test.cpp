// A writer killed at an arbitrary point loses at most the frame it was writing: every frame it
// reported as committed is on disk, whole, and the file opens cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.hpp"
#include "store_test_support.hpp"

namespace {

using eng::SettingsStore;
using namespace store_test;

std::string frameText(int k) { return "frame " + std::to_string(k) + " «it's \"k\"»"; }
float frameFloat(int k) { return static_cast<float>(k) * 0.37f + 1e-3f; }

bool readFrame(int fd, int& k) {
    char* p = reinterpret_cast<char*>(&k);
    std::size_t got = 0;
    while (got < sizeof k) {
        ssize_t n = read(fd, p + got, sizeof k - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Runs in the forked child: writes frame after frame and reports each committed one.
[[noreturn]] void writeFramesUntilKilled(const std::string& path, int ackFd) {
    auto store = SettingsStore::openFile(path);
    for (int k = 1; k <= 100000; ++k) {
        store->setInt("k" + std::to_string(k), k);
        store->setInt("last", k);
        store->setString("s" + std::to_string(k), frameText(k));
        store->setFloat("f" + std::to_string(k), frameFloat(k));
        store->setString("lastText", std::to_string(k));  // overwritten every frame
        store->endFrame();
        if (store->hasPending()) _exit(3);
        if (write(ackFd, &k, sizeof k) != static_cast<ssize_t>(sizeof k)) _exit(4);
    }
    _exit(0);
}

// Kills and reaps the child however the test leaves.
struct Child {
    pid_t pid = -1;
    int status = 0;
    void killNow() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        pid = -1;
    }
    ~Child() { killNow(); }
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

class KilledWriter : public TempFolderTest {};

TEST_F(KilledWriter, EveryAcknowledgedFrameSurvivesWholeAndTheFileOpensCleanly) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> ackCount(1, 300);
    for (int run = 0; run < 5; ++run) {
        const int acksBeforeKill = ackCount(rng);
        SCOPED_TRACE("run " + std::to_string(run) + ": killed after " + std::to_string(acksBeforeKill) + " frames");
        const std::string path = file("run" + std::to_string(run) + ".db");

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        Fd readEnd{fds[0]};
        Child child;
        child.pid = fork();
        ASSERT_GE(child.pid, 0) << std::strerror(errno);
        if (child.pid == 0) {
            close(fds[0]);
            writeFramesUntilKilled(path, fds[1]);
        }
        close(fds[1]);

        int acked = 0;
        for (int i = 0; i < acksBeforeKill; ++i) {
            int k = 0;
            ASSERT_TRUE(readFrame(readEnd.fd, k)) << "writer stopped after frame " << acked;
            ASSERT_EQ(k, acked + 1);
            acked = k;
        }
        child.killNow();
        ASSERT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == SIGKILL) << "status " << child.status;
        for (int k = 0; readFrame(readEnd.fd, k);) acked = k;  // reports still in the pipe count too

        eng::log::Capture log;
        auto store = SettingsStore::openFile(path);
        EXPECT_EQ(log.count(eng::log::Level::Warning) + log.count(eng::log::Level::Error), 0);
        for (auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".corrupt-"), std::string::npos) << e.path();
        const int last = store->getInt("last", -1);
        ASSERT_GE(last, acked);
        EXPECT_EQ(store->getString("lastText"), std::to_string(last));
        for (int k = 1; k <= last; ++k) {
            const std::string n = std::to_string(k);
            ASSERT_EQ(store->getInt("k" + n, -1), k) << "frame " << k;
            ASSERT_EQ(store->getString("s" + n), frameText(k)) << "frame " << k;
            ASSERT_EQ(store->getFloat("f" + n, -1.0f), frameFloat(k)) << "frame " << k;
        }
        // The frame after "last" is all or nothing: nothing of it may be there.
        EXPECT_FALSE(store->hasKey("k" + std::to_string(last + 1)));
        EXPECT_EQ(store->values().size(), 3u * static_cast<unsigned>(last) + 2u);
    }
}

}  // namespace
