/*
 * Builds the two posix_spawn settings objects in the constructor and frees them in the destructor,
 * so a CleanSpawn has to outlive the spawn call that reads its pointers.
 */
#include "engine/core/clean_spawn.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace eng {

CleanSpawn::CleanSpawn(int stdoutFd, bool ownGroup) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // File actions run in the order they were added, so this copy comes before the close below:
    // with stdoutFd 7, 7 is copied onto 1 and only then closed.
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions_, stdoutFd, STDOUT_FILENO);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);  // our sockets and files stay ours
#endif
    posix_spawnattr_init(&attr_);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setsigdefault(&attr_, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownGroup) {
        // Group 0 means a new group whose id is the child's own pid.
        posix_spawnattr_setpgroup(&attr_, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr_, flags);
}

CleanSpawn::~CleanSpawn() {
    posix_spawnattr_destroy(&attr_);
    posix_spawn_file_actions_destroy(&actions_);
}

}  // namespace eng
