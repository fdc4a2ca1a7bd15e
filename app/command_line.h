// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace lunavel {

// What the command line asks before any window: --help and --version print and end, and so does
// a start without a display to open a window on. The exit status then; nothing to go on.
std::optional<int> AnswerCommandLine(int argc, char** argv);

} // namespace lunavel
