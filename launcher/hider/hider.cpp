// SPDX-License-Identifier: GPL-3.0-or-later
#include "hider.h"

#include "app_id_match.h"
#include "process_tree.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lunavel {
namespace {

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

Hider::Hider(std::vector<WindowSystem*> systems, HideSchedule& schedule, UniqueFd launches)
    : systems_(std::move(systems)), schedule_(schedule), launches_(std::move(launches)) {}

void Hider::run() {
    bool lookAgain = false;
    while (true) {
        const auto now = Clock::now();
        if (std::ranges::any_of(systems_, [](const auto* system) { return system->broken(); })) {
            return;
        }
        if (schedule_.finished(now)) {
            // A request sent as the watch ran out is still served.
            if (!launchesPending()) {
                return;
            }
            lookAgain = true;
        }
        // Asking the display for windows may queue events; take them before blocking.
        if (readEvents() || lookAgain) {
            look(now);
            for (auto* system : systems_) {
                system->flush();
            }
            lookAgain = false;
            continue;
        }
        lookAgain = wait(now);
    }
}

bool Hider::launchesPending() {
    return launches_.valid() && Readable(launches_.get()) && readLaunches(Clock::now());
}

bool Hider::readEvents() {
    bool news = false;
    for (auto* system : systems_) {
        news = system->readEvents() || news;
    }
    return news;
}

bool Hider::wait(Clock::time_point now) {
    // Ended programs count only once the launcher has quit (see takeEnded); listening to exits
    // before then would only wake the hider once for each program of the run that ends.
    const bool exitsCount = !launches_.valid();
    const bool launchesWake = now >= launchesQuietUntil_;
    std::vector<pollfd> fds;
    for (const auto* system : systems_) {
        fds.push_back({system->fd(), POLLIN, 0});
    }
    fds.push_back({launchesWake ? launches_.get() : -1, POLLIN, 0});
    if (exitsCount) {
        listenToExits(now, fds);
    }
    auto until = schedule_.nextChange(now);
    for (const auto* system : systems_) {
        until = std::min(until, system->wakeUpAt().value_or(until));
    }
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
    const auto systemFds = std::span(fds).first(systems_.size());
    const bool windowNews =
        std::ranges::any_of(systemFds, [](const pollfd& fd) { return fd.revents != 0; });
    const bool launchNews = fds[systems_.size()].revents != 0 ||
                            (windowNews && launches_.valid() && Readable(launches_.get()));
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
    // The pidfds follow the window systems and the launcher, in the order of exits_.
    auto fd = fds.begin() + static_cast<std::ptrdiff_t>(systems_.size() + 1);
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
        // The launcher has quit: no more programs come, and no one waits for a report.
        launches_.reset();
        schedule_.inputClosed();
        releaseUnheard();
        return false;
    }
    launchesQuietUntil_ = now + kLaunchBatch;
    partialLine_.append(buffer, static_cast<std::size_t>(got));
    bool added = false;
    std::size_t newline = 0;
    while ((newline = partialLine_.find('\n')) != std::string::npos) {
        if (const auto request =
                ParseHideRequest(std::string_view(partialLine_).substr(0, newline))) {
            watch(*request, now);
            added = true;
        }
        partialLine_.erase(0, newline + 1);
    }
    return added;
}

void Hider::watch(const HideRequest& request, Clock::time_point now) {
    schedule_.watch(request.pid, now);
    watchExit(request.pid);
    Launch launch{request, {}};
    for (auto* system : systems_) {
        launch.arrivedBefore.push_back(system->arrivals());
        system->launched(request);
    }
    launched_.insert_or_assign(request.pid, std::move(launch));
}

void Hider::releaseUnheard() {
    for (const auto& [pid, launch] : launched_) {
        if (!launch.request.hide) {
            schedule_.release(pid);
        }
    }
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
    for (std::size_t system = 0; system < systems_.size(); ++system) {
        hideAgain(system, watched);
        if (!watched.empty()) {
            hideNewWindows(system, watched, now);
        }
    }
}

void Hider::hideNewWindows(std::size_t system, const std::set<pid_t>& watched,
                           Clock::time_point now) {
    for (const auto window : systems_[system]->applicationWindows()) {
        if (hidden_.contains({system, window})) {
            continue;
        }
        if (const auto program = owner(system, window, watched)) {
            take(system, window, *program, now);
        }
    }
}

void Hider::take(std::size_t system, WindowId window, pid_t program, Clock::time_point now) {
    auto& launch = launched_.at(program);
    if (launch.request.report && !launch.reported) {
        report(program);
        launch.reported = true;
    }
    if (!launch.request.hide) {
        schedule_.release(program);
        return;
    }
    systems_[system]->iconify(window);
    hidden_.emplace(SystemWindow{system, window}, program);
    schedule_.windowHidden(program, now);
}

void Hider::report(pid_t program) {
    if (!launches_.valid()) {
        return;
    }
    const auto line = FormatFirstWindowReport(program);
    ssize_t sent = -1;
    do {
        // Never blocks: a launcher that has stopped reading cannot hold the hider up.
        sent = ::send(launches_.get(), line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
}

std::optional<pid_t> Hider::owner(std::size_t system, WindowId window,
                                  const std::set<pid_t>& watched) {
    if (const auto pid = systems_[system]->windowPid(window)) {
        return OwningProgram(*pid, watched);
    }
    const auto named = systems_[system]->windowName(window);
    if (!named) {
        return std::nullopt;
    }
    for (const pid_t program : watched) {
        const auto& launch = launched_.at(program);
        if (IsToplevelOfLaunch(launch.request, launch.arrivedBefore[system], named->arrival,
                               named->appId)) {
            return program;
        }
    }
    return std::nullopt;
}

void Hider::hideAgain(std::size_t system, const std::set<pid_t>& watched) {
    // While its program is still watched, a window shown again is hidden again.
    for (const auto window : systems_[system]->shownAgain()) {
        const auto hidden = hidden_.find({system, window});
        if (hidden != hidden_.end() && watched.contains(hidden->second)) {
            systems_[system]->iconify(window);
        }
    }
}

} // namespace lunavel
