#pragma once

#include <string_view>
#include <vector>

namespace lunavel {

// The parts of a list such as PATH or XDG_CURRENT_DESKTOP, empty parts included.
std::vector<std::string_view> SplitOn(std::string_view list, char separator);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

} // namespace lunavel
