// SPDX-License-Identifier: GPL-3.0-or-later
#include "hide_schedule.h"

#include <algorithm>

namespace lunavel {

HideSchedule::HideSchedule(Clock::time_point start, Clock::duration bound, Clock::duration grace)
    : bound_(bound), grace_(grace), idleUntil_(start + bound) {}

void HideSchedule::watch(pid_t program, Clock::time_point now) {
    // Replaces any earlier entry, so a pid that comes again starts afresh, with no end or first
    // window recorded.
    programs_[program] = Program{now + bound_, std::nullopt, false};
    idleUntil_ = std::max(idleUntil_, now + bound_);
}

void HideSchedule::windowHidden(pid_t program, Clock::time_point now) {
    const auto found = programs_.find(program);
    // Later windows do not move the moment, so they cannot extend the grace.
    if (found != programs_.end() && !found->second.firstHidden) {
        found->second.firstHidden = now;
    }
}

void HideSchedule::programEnded(pid_t program) {
    const auto found = programs_.find(program);
    if (found != programs_.end()) {
        found->second.ended = true;
    }
}

// With the bound at 60 s and 2 s of grace, a first window at 5 s closes the program at 7 s, and
// one at 59 s closes it at 60 s. An ended program gets the earliest time there is, so accepting()
// leaves it out.
HideSchedule::Clock::time_point HideSchedule::closes(const Program& program) const {
    if (program.ended) {
        return Clock::time_point::min();
    }
    return program.firstHidden ? std::min(program.until, *program.firstHidden + grace_)
                               : program.until;
}

std::set<pid_t> HideSchedule::accepting(Clock::time_point now) const {
    std::set<pid_t> open;
    for (const auto& [pid, program] : programs_) {
        if (now < closes(program)) {
            open.insert(pid);
        }
    }
    return open;
}

bool HideSchedule::finished(Clock::time_point now) const {
    // Passing idleUntil_ ends the watch even while the input is still open.
    return now >= idleUntil_ || (inputClosed_ && accepting(now).empty());
}

HideSchedule::Clock::time_point HideSchedule::nextChange(Clock::time_point now) const {
    auto next = idleUntil_;
    for (const auto& entry : programs_) {
        const auto moment = closes(entry.second);
        // A moment already past would leave the caller a wait of zero and make it spin.
        if (moment > now) {
            next = std::min(next, moment);
        }
    }
    return next;
}

} // namespace lunavel
