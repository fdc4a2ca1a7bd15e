// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a command as a child subreaper and reaps every process orphaned below it until none is
// left. Benchmarks start thousands of detached programs; where PID 1 reaps nothing (a container),
// they would otherwise stay as zombies until the process table is full.
#include <cerrno>
#include <cstdio>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The command's own exit status, after every descendant has ended.
int ReapAll(pid_t command) {
    int commandStatus = 1;
    while (true) {
        int status = 0;
        const pid_t ended = ::waitpid(-1, &status, 0);
        if (ended < 0) {
            if (errno == EINTR) {
                continue;
            }
            return commandStatus;
        }
        if (ended == command) {
            commandStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
}

} // namespace

// Usage: bench_reaper PROGRAM [ARG...]
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: bench_reaper PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        std::perror("bench_reaper: PR_SET_CHILD_SUBREAPER");
        return 1;
    }
    pid_t command = -1;
    if (const int error = ::posix_spawnp(&command, argv[1], nullptr, nullptr, argv + 1, environ);
        error != 0) {
        errno = error;
        std::perror("bench_reaper: cannot start the command");
        return 127;
    }
    return ReapAll(command);
}
