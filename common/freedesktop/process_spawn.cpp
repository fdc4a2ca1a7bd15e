// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_spawn.h"

#include "system_services.h"

#include <cerrno>
#include <sys/wait.h>

namespace lunavel {

std::vector<char*> ExecArguments(const std::vector<std::string>& words) {
    std::vector<char*> arguments;
    arguments.reserve(words.size() + 1);
    for (const auto& word : words) {
        arguments.push_back(const_cast<char*>(word.c_str()));
    }
    arguments.push_back(nullptr);
    return arguments;
}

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
