// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <sys/types.h>

namespace lunavel {

// Decides, for each watched program, until when its new windows are hidden, and when the watch
// as a whole is over. Pure bookkeeping over time points, so that it is tested without a display.
class HideSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // `bound`: the longest time a program's windows are waited for, and the longest the watch
    // stays open without a new program. `grace`: how long a program's further first windows are
    // still hidden after its first one.
    HideSchedule(Clock::time_point start, Clock::duration bound, Clock::duration grace);

    void watch(pid_t program, Clock::time_point now);
    void windowHidden(pid_t program, Clock::time_point now);
    // Neither the program nor anything in its session runs any more.
    void programEnded(pid_t program);
    // Nothing more is to be done with the program's windows.
    void release(pid_t program) { programEnded(program); }
    // No more programs will come.
    void inputClosed() { inputClosed_ = true; }

    // The programs whose new windows are still to be hidden.
    std::set<pid_t> accepting(Clock::time_point now) const;
    bool finished(Clock::time_point now) const;
    // The next moment at which accepting() or finished() may change without a call in between.
    Clock::time_point nextChange(Clock::time_point now) const;

private:
    struct Program {
        Clock::time_point until; // the bound
        std::optional<Clock::time_point> firstHidden;
        bool ended = false;
    };

    Clock::time_point closes(const Program& program) const;

    Clock::duration bound_;
    Clock::duration grace_;
    Clock::time_point idleUntil_;
    bool inputClosed_ = false;
    std::map<pid_t, Program> programs_;
};

} // namespace lunavel
