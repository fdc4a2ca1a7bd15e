// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "hide_request.h"

#include <filesystem>
#include <sys/types.h>

namespace lunavel {

// A helper process, started at the first hidden launch of a batch, that iconifies the windows of
// every program it is told about, so that the launcher neither links X11 nor waits for windows.
class WindowHider {
public:
    explicit WindowHider(std::filesystem::path program) : program_(std::move(program)) {}

    // Has the hider iconify the first windows that the program, just started, maps. Returns at
    // once; where windows cannot be hidden the program simply shows them.
    void hideWindowsOf(const HideRequest& program);

private:
    enum class Sent { Ok, HiderGone, Failed };

    bool start();
    Sent send(const HideRequest& program);
    bool endedItsWatch();

    std::filesystem::path program_; // empty once hiding proved impossible in this batch
    UniqueFd channel_;              // the hider's standard input
    pid_t hider_ = -1;
};

} // namespace lunavel
