// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// The desktop entry of a command: an application with that name whose launch runs exactly these
// words, each one quoted so that neither field codes nor blanks nor escapes change it.
std::string CommandEntryText(std::string_view name, const std::vector<std::string>& words);

} // namespace lunavel
