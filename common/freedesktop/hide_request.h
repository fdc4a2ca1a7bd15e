// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lunavel {

// What the hider is told of a program just launched: its pid, the names a Wayland compositor may
// give its windows (app_id), for compositors that tell no pid, and what to do with its first
// windows.
struct HideRequest {
    pid_t pid = 0;
    std::string windowClass; // the entry's StartupWMClass
    std::string desktopId;   // the entry's file name without ".desktop"
    std::string executable;  // the file name of the program run
    bool hide = true;        // iconify its first windows
    bool report = false;     // tell the launcher when its first window is there
};

// One line: the decimal pid, then each name after a tab, then what to do ("hide", "report" or
// both, separated by a space). A name that holds a tab or a line break (none that a compositor
// reports does) is sent empty, so that it cannot split the line.
std::string FormatHideRequest(const HideRequest& request);

// A line without its line break; nothing unless it starts with a pid above 1 and asks for
// something. A line without what to do, from an older launcher, asks for hiding.
std::optional<HideRequest> ParseHideRequest(std::string_view line);

// The hider's answer to a request that asked for a report: one line, the decimal pid of the
// program whose first window has appeared.
std::string FormatFirstWindowReport(pid_t program);

// A line without its line break; nothing unless it is a pid above 1.
std::optional<pid_t> ParseFirstWindowReport(std::string_view line);

} // namespace lunavel
