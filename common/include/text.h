// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// What --version says of the licence, after the version.
inline constexpr const char* kLicenceNotice =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

// The parts of a list such as PATH or XDG_CURRENT_DESKTOP, empty parts included.
std::vector<std::string_view> SplitOn(std::string_view list, char separator);

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text without the characters of `characters` at either end. Inline: the readers of desktop
// entries and icon themes call it on every line.
inline std::string_view Trim(std::string_view text, std::string_view characters) {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

struct Utf8Sequence {
    std::uint32_t codePoint = 0;
    std::size_t length = 0; // 0: the text does not start with UTF-8
};

// The character at the front of a non-empty text. Overlong forms, surrogates and values past
// U+10FFFF are not UTF-8.
Utf8Sequence DecodeUtf8(std::string_view text);

// The text with control characters written out (\n, \t, \r, \x1b; C1 controls as \u009b) and
// bytes that are not UTF-8 as \xNN, so that a terminal shows it instead of obeying it. Characters
// of `alsoEscaped` get a backslash before them.
std::string EscapeControls(std::string_view text, std::string_view alsoEscaped = {});

} // namespace lunavel
