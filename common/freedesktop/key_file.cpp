// SPDX-License-Identifier: GPL-3.0-or-later
#include "key_file.h"

#include "text.h"

namespace lunavel {
namespace {

// Reads the text line by line; each header asks `groupFor` where its keys go, null to drop them.
template <typename GroupFor> void ReadGroups(std::string_view text, GroupFor groupFor) {
    KeyFileGroup* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // When no '\n' is left, find gives npos and substr takes the whole rest, so a last line
        // without a newline is still read.
        const auto line = ReadKeyFileLine(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        switch (line.kind) {
        case KeyFileLine::Kind::Header:
            current = groupFor(line.name);
            break;
        case KeyFileLine::Kind::BadHeader:
            current = nullptr;
            break;
        case KeyFileLine::Kind::Entry:
            if (current != nullptr) {
                current->insert_or_assign(std::string(line.name), std::string(line.value));
            }
            break;
        case KeyFileLine::Kind::Other:
            break;
        }
    }
}

} // namespace

KeyFileLine ReadKeyFileLine(std::string_view line) {
    line = Trim(line, kKeyFileBlanks);
    if (line.ends_with('\r')) {
        // Trims again because blanks may stand before the CR: "a=b \r" first loses the CR, then
        // the blank.
        line = Trim(line.substr(0, line.size() - 1), kKeyFileBlanks);
    }
    if (line.empty() || line.front() == '#') {
        return {};
    }
    if (line.front() == '[') {
        if (!line.ends_with(']')) {
            return {KeyFileLine::Kind::BadHeader, {}, {}};
        }
        // A lone "[" has already gone out as BadHeader, so the size is at least 2 here; "[]" gives
        // an empty name. Blanks inside the brackets stay part of the name.
        return {KeyFileLine::Kind::Header, line.substr(1, line.size() - 2), {}};
    }
    // The first '=' splits the line, so "Exec=env A=b" gives the key "Exec" and the value "env
    // A=b".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) {
        return {};
    }
    const auto key = Trim(line.substr(0, equals), kKeyFileBlanks);
    if (key.empty()) {
        return {};
    }
    return {KeyFileLine::Kind::Entry, key, Trim(line.substr(equals + 1), kKeyFileBlanks)};
}

KeyFileGroups ParseKeyFile(std::string_view text) {
    KeyFileGroups groups;
    // operator[] finds a repeated group again instead of replacing it. Map nodes do not move, so
    // the pointer stays good while other groups are added.
    ReadGroups(text, [&groups](std::string_view name) { return &groups[std::string(name)]; });
    return groups;
}

std::optional<KeyFileGroup> ParseKeyFileGroup(std::string_view text, std::string_view name) {
    std::optional<KeyFileGroup> group;
    ReadGroups(text, [&group, name](std::string_view header) -> KeyFileGroup* {
        if (header != name) {
            return nullptr;
        }
        // Emplaces at the first matching header only; doing so again would throw away the keys
        // already read.
        return group ? &*group : &group.emplace();
    });
    return group;
}

} // namespace lunavel
