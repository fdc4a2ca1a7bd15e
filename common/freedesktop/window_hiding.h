// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "hide_request.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace lunavel {

// A helper process, started at the first launch of a batch whose windows matter, that iconifies
// the windows of every program it is told to hide and tells of the first window of those it is
// asked about, so that the launcher links no X11 and never blocks on a display.
class WindowHider {
public:
    using Clock = std::chrono::steady_clock;

    explicit WindowHider(std::filesystem::path program) : program_(std::move(program)) {}

    // Starts the hider, where it is not running yet, before the program that it is to watch: it
    // then gets ready while the program starts, in time for its first windows.
    void startBefore();

    // Has the hider watch the first windows of the program, just started, as the request says.
    // Returns at once: true when the hider has the request; where windows cannot be watched, the
    // program simply shows them.
    bool watch(const HideRequest& program);

    // Returns once the hider tells that the program's first window is there, once the hider is
    // gone, or at the deadline, whichever comes first. For a program that it watches with a
    // report.
    void awaitFirstWindow(pid_t program, Clock::time_point deadline);

private:
    enum class Sent { Ok, HiderGone, Failed };

    bool start();
    Sent send(const HideRequest& program);
    bool endedItsWatch();
    // True once the program's report has come, or the hider has gone.
    bool readReports(pid_t program);

    std::filesystem::path program_; // empty once watching proved impossible in this batch
    UniqueFd channel_;              // the hider's standard input, and its reports
    pid_t hider_ = -1;
    std::string reports_; // the start of a report not read whole yet
};

} // namespace lunavel
