// The stuntline program started as a player or a shell would start it, on hostile files and
// limits: each run must end by itself with the status and the lines a player can act on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/settings_store.hpp"

namespace {

namespace fs = std::filesystem;

// How one run ended and what it printed. A run that exits by itself leaves signal at 0, one that
// is killed leaves exitCode at -1.
struct Outcome {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out, err;
    // Counts line ends, so a last line without one is not included.
    int errLines() const {
        int n = 0;
        for (char c : err) n += c == '\n';
        return n;
    }
};

// Gives each test a scratch home with its own copy of a small set of assets, so a test can spoil
// files without touching the source tree.
class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the final name over the X characters, so it needs a buffer it can
        // change.
        std::string tmpl = (fs::temp_directory_path() / "stuntline-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        home = tmpl;
        assets = home / "assets";
        fs::copy(fs::path(STUNTLINE_SOURCE_DIR) / "tests/scenarios/plain", assets, fs::copy_options::recursive);
    }
    void TearDown() override {
        // With an error code a failed clean-up is ignored instead of throwing out of the
        // tear-down.
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    // This path and the log's below must agree with the XDG folders that run() passes to the
    // program.
    fs::path dataFolder() const { return home / "data" / "stuntline"; }
    fs::path logFile() const { return home / "state" / "stuntline" / "stuntline.log"; }

    // Runs the program headless in the scratch home; `fileSizeLimit` is `ulimit -f` in bytes.
    Outcome run(std::vector<std::string> args, std::optional<rlim_t> fileSizeLimit = std::nullopt) const {
        // Puts the program's path first, where execv() looks for it, followed by the options
        // shared by all runs.
        args.insert(args.begin(), {std::string(STUNTLINE_BINARY_DIR) + "/stuntline", "--headless", "--assets",
                                   assets.string()});
        const std::string outPath = (home / "out.txt").string(), errPath = (home / "err.txt").string();
        pid_t pid = fork();
        // The child only prepares its surroundings and becomes the program. It leaves through
        // _exit() on errors, so the test runner's own clean-up does not run twice. Status 120
        // means the output files did not open, 121 that the limit was not set and 122 that the
        // program did not start.
        if (pid == 0) {
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_STATE_HOME", (home / "state").c_str(), 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0) _exit(120);
            dup2(out, 1);
            dup2(err, 2);
            signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it: the program must ignore it itself
            if (fileSizeLimit) {
                // The limit stays in force after execv() and covers every file the program writes,
                // including the two that take its output.
                rlimit r{*fileSizeLimit, *fileSizeLimit};
                if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(121);
            }
            alarm(60);  // a run that hangs ends as a failure instead of stalling the suite
            std::vector<char*> argv;
            // The pointers refer to the strings in args, which stay unchanged until execv() has
            // copied them.
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            // Returns only on failure. The alarm, the limit, the environment and the redirected
            // output all carry over to the program.
            execv(argv[0], argv.data());
            _exit(122);
        }
        Outcome r;
        int status = 0;
        // Waits for the end of the run before the output files are read, so they are complete. A
        // run stopped by the alarm shows up as a signal.
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
        auto slurp = [](const std::string& p) {
            std::ifstream in(p, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        r.out = slurp(outPath);
        r.err = slurp(errPath);
        return r;
    }
    fs::path home, assets;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Program, ARefusedConfigIsOneLineAndTheRunEnds) {
    // A number out of range, a word in place of a number and a name that is no setting.
    for (const char* config : {"ads.show_seconds=1e308", "probe.timeout_seconds=soon", "ads.nothing=1"}) {
        SCOPED_TRACE(config);
        Outcome r = run({"--frames", "1", "--config", config});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_TRUE(has(r.err, std::string("--config ") + config + " refused: ")) << r.err;
        EXPECT_FALSE(has(r.err, "keeping")) << r.err;
    }
}

TEST_F(Program, ADeeplyNestedBuildSettingsFileIsRefusedInOneLineAndTheGamePlays) {
    // Far beyond the 16 levels allowed. A reader that called itself for each level without a limit
    // could run out of stack here.
    const std::size_t depth = 100000;
    std::ofstream(assets / "build_settings.json")
        << R"({"ads.show_seconds": )" << std::string(depth, '[') << std::string(depth, ']') << "}";
    Outcome r = run({"--frames", "3"});
    // Unlike a refused option on the command line, a refused settings file does not stop the game:
    // it plays its three frames and exits with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.errLines(), 1) << r.err;
    EXPECT_TRUE(has(r.err, "build_settings.json: lists and objects are nested more than 16 deep")) << r.err;
    EXPECT_TRUE(has(r.out, "stopped after 3 frames")) << r.out;
}

TEST_F(Program, AFileSizeLimitDoesNotKillTheGame) {
    // The log is already past the limit, so every line written to it fails.
    fs::create_directories(logFile().parent_path());
    // 64 KiB against a limit of 16 KiB, so appending even one line is over it. Such a write raises
    // SIGXFSZ, which ends a program that does not ignore it.
    std::ofstream(logFile()) << std::string(64 * 1024, 'x') << '\n';
    Outcome r = run({"--frames", "30"}, 16 * 1024);
    EXPECT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.out, "stopped after 30 frames")) << r.out;
    EXPECT_TRUE(has(r.err, "log lines are dropped")) << r.err;
}

TEST_F(Program, AFifoAtTheStorePathStartsOnMemory) {
    fs::create_directories(dataFolder());
    ASSERT_EQ(mkfifo((dataFolder() / "settings.db").c_str(), 0644), 0);
    Outcome r = run({"--frames", "2"});  // a read of the FIFO would block until the alarm
    EXPECT_EQ(r.signal, 0) << "ended by signal " << r.signal;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "is a FIFO")) << r.err;
    EXPECT_TRUE(has(r.out, "settings memory")) << r.out;
    // The FIFO is still there afterwards: the program must not delete or replace what it finds at
    // the store's path.
    EXPECT_TRUE(fs::is_fifo(dataFolder() / "settings.db"));
}

TEST_F(Program, ASecondRunningCopySaysSoAndPlaysOnAReadOnlyView) {
    fs::create_directories(dataFolder());
    // Stays open until the test ends, so the store is in use during the whole run and the program
    // finds it taken.
    auto first = eng::SettingsStore::openFile((dataFolder() / "settings.db").string());  // the copy already running
    first->setInt("Coins", 40);
    // Saved before the program starts, so there is a store on disk for it to view.
    ASSERT_TRUE(first->save());
    Outcome r = run({"--frames", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "another running copy of the game")) << r.err;
    EXPECT_TRUE(has(r.out, "settings read-only view of")) << r.out;
    EXPECT_EQ(first->getInt("Coins"), 40);
}

}  // namespace
