// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <string>

namespace lunavel {

// Shows the text, its control characters written out, in a modal message box through the message
// program beside the launcher and returns once it is dismissed. Without a display, or when the box
// cannot be shown, the text goes to standard error instead.
void ShowLauncherMessage(const std::filesystem::path& launcherProgram, const std::string& text);

} // namespace lunavel
