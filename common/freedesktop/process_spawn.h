// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lunavel {

// Attributes of a program that lives on its own: its own session, so that it outlives the
// launcher and the terminal it may have come from, and every signal at its default.
class DetachedSpawnAttributes {
public:
    DetachedSpawnAttributes() {
        ::posix_spawnattr_init(&attributes_);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attributes_, &none);
        sigset_t all;
        sigfillset(&all);
        ::posix_spawnattr_setsigdefault(&attributes_, &all);
    }
    ~DetachedSpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
    DetachedSpawnAttributes(const DetachedSpawnAttributes&) = delete;
    DetachedSpawnAttributes& operator=(const DetachedSpawnAttributes&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_{};
};

// File actions of one spawn, destroyed on every path.
class SpawnFileActions {
public:
    SpawnFileActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnFileActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnFileActions(const SpawnFileActions&) = delete;
    SpawnFileActions& operator=(const SpawnFileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

// The null-terminated argument array that exec takes; valid while `words` is.
std::vector<char*> ExecArguments(const std::vector<std::string>& words);

// posix_spawn, tried again a few times after a short pause while the system has no process to
// spare (EAGAIN): a burst of processes under the user's process limit ends within moments, and an
// item should not fail because another one started at the same time. Gives posix_spawn's error.
int SpawnWhenProcessesAllow(pid_t& pid, const char* program,
                            const posix_spawn_file_actions_t* actions,
                            const posix_spawnattr_t* attributes, char* const argv[],
                            char* const environment[]);

} // namespace lunavel
