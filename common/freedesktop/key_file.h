// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The key files of the freedesktop standards, desktop entries and icon theme indexes alike:
// "[Group]" headers, "Key=Value" lines and '#' comments.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lunavel {

// The blanks that the reader drops around a line, a key and a value.
inline constexpr std::string_view kKeyFileBlanks = " \t";

// One line, without its '\n', as the reader takes it: blanks around it and one last CR dropped.
struct KeyFileLine {
    enum class Kind {
        Other,     // blank, a comment, or neither a header nor an entry
        Header,    // "[Group]": `name` is the group's
        BadHeader, // a '[' line without its ']': it ends the group before it and starts none
        Entry,     // "Key = Value": `name` is the key, `value` the raw value
    };
    Kind kind = Kind::Other;
    std::string_view name;
    std::string_view value;
};
KeyFileLine ReadKeyFileLine(std::string_view line);

// A group's keys with their raw values; localised keys keep their suffix: "Name[fr]".
using KeyFileGroup = std::map<std::string, std::string, std::less<>>;
using KeyFileGroups = std::map<std::string, KeyFileGroup, std::less<>>;

// Every group of the text. A group repeated further on adds to the first, and a key repeated in a
// group keeps its last value, as GLib reads them.
KeyFileGroups ParseKeyFile(std::string_view text);

// The one group `name`, by the same rules; nothing when no header names it. The other groups'
// keys are not kept.
std::optional<KeyFileGroup> ParseKeyFileGroup(std::string_view text, std::string_view name);

} // namespace lunavel
