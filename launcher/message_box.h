// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lunavel {

// Shows the texts, one line each with its control characters written out, in one modal message
// box through the message program beside the launcher and returns once it is dismissed. Without a
// display, or when the box cannot be shown, the lines go to standard error instead.
void ShowLauncherMessage(const std::filesystem::path& launcherProgram,
                         const std::vector<std::string>& texts);

} // namespace lunavel
