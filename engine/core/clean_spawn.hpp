#pragma once
// posix_spawn settings for a child that must not inherit this process's state: standard input
// from /dev/null, no descriptor past standard error (on glibc 2.34 and later; older ones rely on
// O_CLOEXEC), no blocked signals and default SIGPIPE whatever the spawning thread has.
#include <signal.h>
#include <spawn.h>

namespace eng {

class CleanSpawn {
public:
    // `stdoutFd` >= 0 becomes the child's standard output; `ownGroup` puts the child in a process
    // group of its own, so one kill reaches everything it starts.
    explicit CleanSpawn(int stdoutFd = -1, bool ownGroup = false);
    ~CleanSpawn();
    CleanSpawn(const CleanSpawn&) = delete;
    CleanSpawn& operator=(const CleanSpawn&) = delete;

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attr_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

}  // namespace eng
