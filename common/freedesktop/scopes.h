// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lunavel {

// Whether the text of /proc/self/cgroup puts the process below the systemd user manager of `uid`,
// in its user@<uid>.service.
bool IsBelowUserManager(std::string_view procCgroup, uid_t uid);

// The name of a program's scope: app-lunavel-<ID>-<RANDOM>.scope, where every byte of the ID
// outside [A-Za-z0-9:_.] is written \xNN, as systemd escapes unit names.
std::string ScopeUnitName(std::string_view id, std::string_view random);

// The ID in an item's scope name: its desktop file ID without ".desktop", else its file name
// (without ".desktop" for an entry).
std::string ScopeId(const std::filesystem::path& item);

// Moves launched programs into scopes of their own, through the systemd user manager on the
// session bus: each request goes out as its program starts, the answers are read at the end.
// The first failure ends the moves; the programs stay where they are.
class ProgramScopes {
public:
    // Nothing is loaded or connected unless this process runs under a user manager.
    ProgramScopes();
    ~ProgramScopes();
    ProgramScopes(const ProgramScopes&) = delete;
    ProgramScopes& operator=(const ProgramScopes&) = delete;

    // Asks for the program's scope; never waits for the answer.
    void Place(pid_t program, const std::filesystem::path& item, const std::string& description);

    // Reads the answers until all have come or the deadline has passed; the first failure.
    Status Finish(std::chrono::milliseconds deadline);

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace lunavel
