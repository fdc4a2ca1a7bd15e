// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <algorithm>
#include <cstdio>

namespace lunavel {

// Splits, compares and escapes text by bytes, whatever the locale. Escaping takes one decoded
// character at a time; where decoding reports length 0 it writes a single byte as \xNN and tries
// again at the next, so the loop always advances. The split parts are views into the caller's
// text, which must outlive them.
std::vector<std::string_view> SplitOn(std::string_view list, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        const auto end = list.find(separator);
        // Without a separator left, `end` is npos and substr takes the rest: "a::b" gives "a", ""
        // and "b", an empty list one empty part.
        parts.push_back(list.substr(0, end));
        if (end == std::string_view::npos) {
            return parts;
        }
        list.remove_prefix(end + 1);
    }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

Utf8Sequence DecodeUtf8(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t c = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        return {lead, 1};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        // Each continuation byte adds six bits: C3 A9 starts with c = 3 and gives 3 << 6 | 0x29 =
        // 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    // `least` catches overlong forms: C0 80 decodes to 0, below the 0x80 that needs two bytes.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return {};
    }
    return {c, length};
}

namespace {

std::string Escaped(const char* format, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// How a control character is written, or nothing when the character is shown as it is.
std::string EscapeOf(std::uint32_t c) {
    switch (c) {
    case '\n':
        return "\\n";
    case '\t':
        return "\\t";
    case '\r':
        return "\\r";
    default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
        return Escaped("\\x%02x", c);
    }
    if (c >= 0x80 && c <= 0x9F) {
        return Escaped("\\u%04x", c);
    }
    return {};
}

} // namespace

std::string EscapeControls(std::string_view text, std::string_view alsoEscaped) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto sequence = DecodeUtf8(text);
        if (sequence.length == 0) {
            out += Escaped("\\x%02x", static_cast<unsigned char>(text.front()));
            text.remove_prefix(1);
            continue;
        }
        const auto escape = EscapeOf(sequence.codePoint);
        if (!escape.empty()) {
            out += escape;
        } else {
            // Only one-byte characters are looked up, so a lead byte is never matched against part
            // of a longer character in `alsoEscaped`.
            if (sequence.length == 1 && alsoEscaped.find(text.front()) != std::string_view::npos) {
                out += '\\';
            }
            out.append(text.substr(0, sequence.length));
        }
        text.remove_prefix(sequence.length);
    }
    return out;
}

} // namespace lunavel
