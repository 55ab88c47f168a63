/*
 * Launches a child through posix_spawn and lets go of it. The argument list, file actions and
 * attributes are built first and handed over in one call, and a detached thread then waits for the
 * child's exit.
 */
#include "platform/Process.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace platform {

bool StartDetached(const std::vector<std::string>& args, bool searchPath, const char* what) {
    if (args.empty()) return false;
    // argv needs writable char pointers, so they point into this copy, which must stay unchanged
    // until the spawn call returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A child inherits blocked and ignored signals, so both are reset here; these two settings
    // count only through the flags set below.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    int rc = searchPath ? posix_spawnp(&pid, copy[0].c_str(), &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, copy[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number rather than setting errno, hence strerror(rc).
        spdlog::warn("{}: cannot start {}: {}", what, copy[0], std::strerror(rc));
        return false;
    }
    // Reaped in the background: the program may wait for one that it starts.
    std::thread([pid] {
        // Without this wait the ended child would stay a zombie; an interrupted wait is simply
        // repeated.
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace platform
