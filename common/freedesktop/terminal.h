// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lunavel {

// The person's terminal program: the one that TERMINAL names, else Debian's x-terminal-emulator,
// else the first installed of the common ones, in the order the desktops' own launchers try them.
std::optional<std::filesystem::path> FindTerminal();

// The words that start the terminal with a command to run, before that command's own words: the
// terminal's path and the option after which it takes the command (`-e` for most; `--` for
// gnome-terminal), by the terminal's file name.
std::vector<std::string> TerminalWords(const std::filesystem::path& terminal);

} // namespace lunavel
