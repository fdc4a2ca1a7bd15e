// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "hide_request.h"
#include "hide_schedule.h"
#include "window_system.h"

#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <vector>

namespace lunavel {

// Reads the launches to watch, one request a line, and iconifies the windows that those programs
// map, in every window system it is given, until the schedule says the watch is over. Where a
// request asks for it, the first window of the program is reported back on the same channel.
class Hider {
public:
    // `launches`: a socket, read for requests and written with reports.
    Hider(std::vector<WindowSystem*> systems, HideSchedule& schedule, UniqueFd launches);

    void run();

private:
    using Clock = HideSchedule::Clock;

    // Blocks until the display, the launcher or a watched program has news, or the schedule
    // changes; true when there are new programs to look for.
    bool wait(Clock::time_point now);
    void listenToExits(Clock::time_point now, std::vector<pollfd>& fds);
    void collectExits(const std::vector<pollfd>& fds);
    bool readLaunches(Clock::time_point now);
    void watch(const HideRequest& request, Clock::time_point now);
    void watchExit(pid_t program);
    void takeEnded();
    bool readEvents();
    void look(Clock::time_point now);
    void hideNewWindows(std::size_t system, const std::set<pid_t>& watched, Clock::time_point now);
    void take(std::size_t system, WindowId window, pid_t program, Clock::time_point now);
    void report(pid_t program);
    void releaseUnheard();
    bool launchesPending();
    std::optional<pid_t> owner(std::size_t system, WindowId window, const std::set<pid_t>& watched);
    void hideAgain(std::size_t system, const std::set<pid_t>& watched);

    // A watched program, and how many windows each system had when it was launched.
    struct Launch {
        HideRequest request;
        std::vector<std::uint64_t> arrivedBefore;
        bool reported = false;
    };
    // A window of one of the systems.
    using SystemWindow = std::pair<std::size_t, WindowId>;

    std::vector<WindowSystem*> systems_;
    HideSchedule& schedule_;
    UniqueFd launches_;
    std::string partialLine_;
    Clock::time_point launchesQuietUntil_; // before then, lines from the launcher wake nothing
    std::map<pid_t, UniqueFd> exits_;      // a pidfd for each watched program still running
    std::vector<pid_t> ended_;             // programs that ended, not yet told to the schedule
    std::map<pid_t, Launch> launched_;
    std::map<SystemWindow, pid_t> hidden_; // each window hidden, and the program it was for
};

} // namespace lunavel
