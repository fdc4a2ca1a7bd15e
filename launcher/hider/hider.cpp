// SPDX-License-Identifier: GPL-3.0-or-later
#include "hider.h"

#include "process_tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lunavel {
namespace {

// A launch line holds the pid of a program, never of init or of nothing.
std::optional<pid_t> ParseLaunch(std::string_view line) {
    const auto pid = ParsePid(line);
    return pid && *pid > 1 ? pid : std::nullopt;
}

// Lines from the launcher wake the hider at most this often, so that a run of many hidden items
// costs it a few wake-ups rather than one each; a window event reads waiting lines at once.
constexpr auto kLaunchBatch = std::chrono::milliseconds(10);

bool Readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

int MillisecondsUntil(HideSchedule::Clock::time_point moment, HideSchedule::Clock::time_point now) {
    if (moment <= now) {
        return 0;
    }
    // Rounded up, so that the wait never ends just before the moment and spins.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
    return wait > INT_MAX ? INT_MAX : static_cast<int>(wait);
}

} // namespace

Hider::Hider(X11Windows& windows, HideSchedule& schedule, UniqueFd launches)
    : windows_(windows), schedule_(schedule), launches_(std::move(launches)) {}

void Hider::run() {
    bool lookAgain = false;
    while (true) {
        const auto now = Clock::now();
        if (schedule_.finished(now) || windows_.broken()) {
            return;
        }
        // Asking the display for windows may queue events; take them before blocking.
        if (windows_.readEvents() || lookAgain) {
            look(now);
            windows_.flush();
            lookAgain = false;
            continue;
        }
        lookAgain = wait(now);
    }
}

bool Hider::wait(Clock::time_point now) {
    // Ended programs count only once the launcher has quit (see takeEnded); listening to exits
    // before then would only wake the hider once for each program of the run that ends.
    const bool exitsCount = !launches_.valid();
    const bool launchesWake = now >= launchesQuietUntil_;
    std::vector<pollfd> fds{{windows_.fd(), POLLIN, 0},
                            {launchesWake ? launches_.get() : -1, POLLIN, 0}};
    if (exitsCount) {
        listenToExits(now, fds);
    }
    auto until = schedule_.nextChange(now);
    if (!launchesWake && launches_.valid()) {
        until = std::min(until, launchesQuietUntil_);
    }
    if (::poll(fds.data(), fds.size(), MillisecondsUntil(until, now)) < 0) {
        return false;
    }
    if (exitsCount) {
        collectExits(fds);
    }
    // A new window may be one of a program whose line is still waiting: read it before looking.
    const bool launchNews = fds[1].revents != 0 ||
                            (fds[0].revents != 0 && launches_.valid() && Readable(launches_.get()));
    const bool added = launchNews && readLaunches(Clock::now());
    takeEnded();
    return added;
}

void Hider::listenToExits(Clock::time_point now, std::vector<pollfd>& fds) {
    const auto stillWatched = schedule_.accepting(now);
    std::erase_if(exits_, [&](const auto& entry) { return !stillWatched.contains(entry.first); });
    for (const auto& [pid, fd] : exits_) {
        fds.push_back({fd.get(), POLLIN, 0});
    }
}

void Hider::collectExits(const std::vector<pollfd>& fds) {
    // The pidfds follow the display and the launcher, in the order of exits_.
    auto fd = fds.begin() + 2;
    for (auto entry = exits_.begin(); entry != exits_.end(); ++fd) {
        if (fd->revents != 0) {
            ended_.push_back(entry->first);
            entry = exits_.erase(entry);
        } else {
            ++entry;
        }
    }
}

bool Hider::readLaunches(Clock::time_point now) {
    char buffer[4096];
    const ssize_t got = ::read(launches_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
        return false;
    }
    if (got <= 0) {
        // The launcher has quit: no more programs come.
        launches_.reset();
        schedule_.inputClosed();
        return false;
    }
    launchesQuietUntil_ = now + kLaunchBatch;
    partialLine_.append(buffer, static_cast<std::size_t>(got));
    bool added = false;
    std::size_t newline = 0;
    while ((newline = partialLine_.find('\n')) != std::string::npos) {
        if (const auto pid = ParseLaunch(std::string_view(partialLine_).substr(0, newline))) {
            schedule_.watch(*pid, now);
            watchExit(*pid);
            added = true;
        }
        partialLine_.erase(0, newline + 1);
    }
    return added;
}

void Hider::watchExit(pid_t program) {
    // Through syscall(): this glibc's <sys/pidfd.h> lacks C linkage for C++.
    UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, program, 0)));
    if (fd.valid()) {
        exits_.insert_or_assign(program, std::move(fd));
    } else {
        ended_.push_back(program);
    }
}

void Hider::takeEnded() {
    // The watch cannot end while the launcher may send programs, and finding the sessions reads
    // every process in /proc: ended programs wait until the launcher has quit, and are told to
    // the schedule together, so that the hider leaves the launcher's run the processor.
    if (ended_.empty() || launches_.valid()) {
        return;
    }
    // A program that forked and quit may still be mapping its windows from its session.
    const auto live = LiveSessions();
    for (const pid_t program : ended_) {
        if (!live.contains(program)) {
            schedule_.programEnded(program);
        }
    }
    ended_.clear();
}

void Hider::look(Clock::time_point now) {
    const auto watched = schedule_.accepting(now);
    hideAgain(watched);
    if (!watched.empty()) {
        hideNewWindows(watched, now);
    }
}

void Hider::hideNewWindows(const std::set<pid_t>& watched, Clock::time_point now) {
    for (const auto window : windows_.applicationWindows()) {
        if (hidden_.contains(window)) {
            continue;
        }
        const auto pid = windows_.windowPid(window);
        const auto owner = pid ? OwningProgram(*pid, watched) : std::nullopt;
        if (owner) {
            windows_.iconify(window);
            hidden_.emplace(window, *owner);
            schedule_.windowHidden(*owner, now);
        }
    }
}

void Hider::hideAgain(const std::set<pid_t>& watched) {
    // While its program is still watched, a window shown again is hidden again.
    for (const auto window : windows_.shownAgain()) {
        const auto hidden = hidden_.find(window);
        if (hidden != hidden_.end() && watched.contains(hidden->second)) {
            windows_.iconify(window);
        }
    }
}

} // namespace lunavel
