// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "hide_request.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lunavel {

// A window as one window system names it.
using WindowId = std::uint64_t;

// A window that its window system names by app_id rather than by process.
struct NamedWindow {
    std::string appId;
    std::uint64_t arrival = 0; // how many windows had arrived with it, counted from the start
};

// A display server or compositor as the hider sees it: the top-level windows of applications,
// who made them, and a way to minimise them.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual int fd() const = 0;
    virtual bool broken() const = 0;
    // Takes every event that has arrived; true when a window may have appeared, or one iconified
    // here may have been shown again.
    virtual bool readEvents() = 0;
    virtual std::vector<WindowId> applicationWindows() = 0;
    // The process that made the window, where the system tells it.
    virtual std::optional<pid_t> windowPid(WindowId window) = 0;
    // For a window whose process is not told: its app_id and when it arrived.
    virtual std::optional<NamedWindow> windowName(WindowId /*window*/) { return std::nullopt; }
    // How many windows have arrived so far; those that arrive later are new.
    virtual std::uint64_t arrivals() const { return 0; }
    virtual void iconify(WindowId window) = 0;
    // Of the windows iconified here, those shown again since the last call.
    virtual std::vector<WindowId> shownAgain() = 0;
    virtual void flush() = 0;
    // A program just launched, for a system that is told of programs rather than of windows.
    virtual void launched(const HideRequest& /*request*/) {}
    // When the system next needs to look at its own news, whatever the display does.
    virtual std::optional<std::chrono::steady_clock::time_point> wakeUpAt() const {
        return std::nullopt;
    }
};

// The windows of the map whose compositor has told what they are: the others cannot be judged yet.
template <typename Windows> std::vector<WindowId> ToldWindows(const Windows& windows) {
    std::vector<WindowId> told;
    for (const auto& [id, window] : windows) {
        if (window->told) {
            told.push_back(id);
        }
    }
    return told;
}

// The windows of the set, which is left empty.
inline std::vector<WindowId> TakeAll(std::set<WindowId>& windows) {
    std::vector<WindowId> taken(windows.begin(), windows.end());
    windows.clear();
    return taken;
}

} // namespace lunavel
