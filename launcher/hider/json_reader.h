// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// A JSON value (RFC 8259), as sway's IPC sends its trees and events.
class JsonValue {
public:
    enum class Kind { Null, Boolean, Number, String, Array, Object };

    Kind kind() const { return kind_; }
    // An object's member of that name (the last one, if it is there twice); nothing for another
    // kind of value or a name that is not there.
    const JsonValue* member(std::string_view name) const;
    // An array's items; none for another kind of value.
    const std::vector<JsonValue>& items() const;
    std::optional<bool> boolean() const;
    // A number that is a whole one, in range.
    std::optional<std::int64_t> integer() const;
    std::optional<std::string_view> string() const;

private:
    friend class JsonParser;

    Kind kind_ = Kind::Null;
    bool boolean_ = false;
    std::optional<std::int64_t> integer_;
    std::string text_;
    std::vector<JsonValue> items_;   // an array's items, or an object's values
    std::vector<std::string> names_; // an object's names, in the order of its values
};

// The value that the whole text is; nothing when it is not JSON, or nests deeper than any IPC
// reply does.
std::optional<JsonValue> ParseJson(std::string_view text);

} // namespace lunavel
