// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <sys/types.h>

namespace lunavel {

// A decimal pid and nothing else.
std::optional<pid_t> ParsePid(std::string_view text);

// What /proc tells of a process that ties it to the program that started it.
struct ProcessLinks {
    pid_t parent = 0;
    pid_t session = 0;
    bool ended = false; // a zombie: it can map no more windows
};

using ProcessLookup = std::function<std::optional<ProcessLinks>(pid_t)>;

// The links of a /proc/<pid>/stat line; nothing when the line is not one.
std::optional<ProcessLinks> ParseProcessStat(std::string_view line);

// The links of a running process, read from /proc.
std::optional<ProcessLinks> ReadProcessLinks(pid_t pid);

// The watched program that a process belongs to: the program itself, a program among its
// ancestors, or the program whose session it runs in (a child that was re-parented keeps it).
std::optional<pid_t> OwningProgram(pid_t pid, const std::set<pid_t>& watched,
                                   const ProcessLookup& lookup = ReadProcessLinks);

// The sessions in which some process still runs.
std::set<pid_t> LiveSessions();

// The process at the other end of a connected UNIX socket: the one that made the socket it
// listens on.
std::optional<pid_t> SocketPeer(int socket);

} // namespace lunavel
