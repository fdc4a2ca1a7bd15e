// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "hide_schedule.h"
#include "x11_windows.h"

#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <vector>

namespace lunavel {

// Reads the pids of hidden launches, one decimal number a line, and iconifies the windows that
// those programs map, until the schedule says the watch is over.
class Hider {
public:
    Hider(X11Windows& windows, HideSchedule& schedule, UniqueFd launches);

    void run();

private:
    using Clock = HideSchedule::Clock;

    // Blocks until the display, the launcher or a watched program has news, or the schedule
    // changes; true when there are new programs to look for.
    bool wait(Clock::time_point now);
    void listenToExits(Clock::time_point now, std::vector<pollfd>& fds);
    void collectExits(const std::vector<pollfd>& fds);
    bool readLaunches(Clock::time_point now);
    void watchExit(pid_t program);
    void takeEnded();
    void look(Clock::time_point now);
    void hideNewWindows(const std::set<pid_t>& watched, Clock::time_point now);
    void hideAgain(const std::set<pid_t>& watched);

    X11Windows& windows_;
    HideSchedule& schedule_;
    UniqueFd launches_;
    std::string partialLine_;
    Clock::time_point launchesQuietUntil_; // before then, lines from the launcher wake nothing
    std::map<pid_t, UniqueFd> exits_;      // a pidfd for each watched program still running
    std::vector<pid_t> ended_;             // programs that ended, not yet told to the schedule
    std::map<xcb_window_t, pid_t> hidden_; // each window hidden, and the program it was for
};

} // namespace lunavel
