// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_spawn.h"

#include "system_services.h"

#include <cerrno>
#include <sys/wait.h>
#include <time.h>

namespace lunavel {

// The pointers lead into the strings of `words`, without copies; the cast only fits exec's
// parameter type. Empty `words` gives an array holding just the null.
std::vector<char*> ExecArguments(const std::vector<std::string>& words) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const auto& word : words) {
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    return arguments;
}

int SpawnWhenProcessesAllow(pid_t& pid, const char* program,
                            const posix_spawn_file_actions_t* actions,
                            const posix_spawnattr_t* attributes, char* const argv[],
                            char* const environment[]) {
    // 10 + 20 + 40 + 80 ms: long enough for a burst to end, short enough not to hold up a login.
    constexpr int kRetries = 4;
    long pauseNanoseconds = 10'000'000;
    // posix_spawn returns its error instead of setting errno, so the loop tests the result.
    int error = ::posix_spawn(&pid, program, actions, attributes, argv, environment);
    for (int retry = 0; retry < kRetries && error == EAGAIN; ++retry) {
        const timespec pause{0, pauseNanoseconds};
        ::nanosleep(&pause, nullptr);
        // The longest pause, 80,000,000 ns, stays below the full second that tv_nsec may not
        // reach.
        pauseNanoseconds *= 2;
        error = ::posix_spawn(&pid, program, actions, attributes, argv, environment);
    }
    return error;
}

// Reaps the child. An exit with 3 gives 3; death by a signal or a failed wait gives -1. A wait
// interrupted by a signal is resumed.
int WaitForExit(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace lunavel
