// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace lunavel {

// What the hider is told of a program launched hidden: its pid, and the names a Wayland
// compositor may give its windows (app_id), for compositors that tell no pid.
struct HideRequest {
    pid_t pid = 0;
    std::string windowClass; // the entry's StartupWMClass
    std::string desktopId;   // the entry's file name without ".desktop"
    std::string executable;  // the file name of the program run
};

// One line: the decimal pid, then each name after a tab. A name that holds a tab or a line break
// (none that a compositor reports does) is sent empty, so that it cannot split the line.
std::string FormatHideRequest(const HideRequest& request);

// A line without its line break; nothing unless it starts with a pid above 1.
std::optional<HideRequest> ParseHideRequest(std::string_view line);

} // namespace lunavel
