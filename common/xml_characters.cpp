// SPDX-License-Identifier: GPL-3.0-or-later
#include "xml_characters.h"

#include "text.h"
#include "text_language.h"
#include "xml_nodes.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lunavel {
namespace {

bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Through snprintf rather than a string stream, which would bring the C++ library's stream and
// locale machinery into the launcher.
std::string CodePointText(std::uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

std::string ByteText(unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(byte));
    return text;
}

// The length of the character at `at` when it is UTF-8 of a character that XML can hold, else 0.
std::size_t XmlCharacterLength(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte >= 0x20 && byte < 0x80) || byte == '\n' || byte == '\t' || byte == '\r') {
        return 1;
    }
    const auto decoded = DecodeUtf8(text.substr(at));
    return decoded.length != 0 && IsXmlChar(decoded.codePoint) ? decoded.length : 0;
}

// Why XML cannot hold the character at `at`, which XmlCharacterLength refused.
XmlCharacterFault FaultAt(std::string_view text, std::size_t at) {
    const auto decoded = DecodeUtf8(text.substr(at));
    if (decoded.length == 0) {
        return {at, Localized({"the byte %1 is not UTF-8", "l'octet %1 n'est pas de l'UTF-8"},
                              {ByteText(static_cast<unsigned char>(text[at]))})};
    }
    return {at, Localized({"the character %1 is not allowed in XML",
                           "le caractère %1 n'est pas permis en XML"},
                          {CodePointText(decoded.codePoint)})};
}

bool NeedsALook(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x80 || c == '&';
}

// The first byte at or after `from` that may need a closer look: one that is not printable ASCII,
// or '&'. Many bytes at a time, as most of a list is plain ASCII; the sixteen-byte loop also
// passes over tabs, line ends and an '&' that starts no character reference, as they are fine,
// and whatever the loops stop at is looked at on its own.
std::size_t NextToLookAt(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    const auto each = [](char c) { return _mm_set1_epi8(c); };
    const auto equal = [](__m128i x, __m128i c) { return _mm_cmpeq_epi8(x, c); };
    const __m128i space = each(0x20);
    const __m128i tab = each('\t');
    const __m128i lineFeed = each('\n');
    const __m128i carriageReturn = each('\r');
    const __m128i ampersand = each('&');
    const __m128i hash = each('#');
    // Each byte is looked at with the one after it, so the last sixteen go to the loops below.
    for (; from + 17 <= text.size(); from += 16) {
        const char* at = text.data() + from;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        // A signed comparison with 0x20 also catches the bytes from 0x80 up, which are negative.
        const __m128i whitespace =
            _mm_or_si128(equal(x, tab), _mm_or_si128(equal(x, lineFeed), equal(x, carriageReturn)));
        const __m128i others = _mm_andnot_si128(whitespace, _mm_cmplt_epi8(x, space));
        const __m128i reference = _mm_and_si128(equal(x, ampersand), equal(next, hash));
        if (const int mask = _mm_movemask_epi8(_mm_or_si128(others, reference)); mask != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
    }
#endif
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    // Each marks the bytes that match; a false mark only ever sits above a true one, so the
    // lowest mark of all is exact.
    const auto zeros = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const auto below = [](std::uint64_t v, std::uint64_t n) { return (v - ones * n) & ~v & highs; };
    for (; from + 8 <= text.size(); from += 8) {
        std::uint64_t x = 0;
        std::memcpy(&x, text.data() + from, sizeof x);
        const auto marks = (x & highs) | below(x, 0x20) | zeros(x ^ (ones * '&'));
        if (marks != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    while (from < text.size() && !NeedsALook(text[from])) {
        ++from;
    }
    return from;
}

struct Reference {
    std::optional<std::uint32_t> codePoint; // nothing: not a well-formed reference
    std::size_t length = 0;
};

// A character reference at the front of `text`, which starts with "&#".
Reference ReadReference(std::string_view text) {
    const bool hex = text.size() > 2 && text[2] == 'x';
    const std::size_t first = hex ? 3 : 2;
    std::uint32_t value = 0;
    const auto [stop, error] =
        std::from_chars(text.data() + first, text.data() + text.size(), value, hex ? 16 : 10);
    const auto length = static_cast<std::size_t>(stop - text.data());
    // A value too large for 32 bits names no character either.
    const bool tooLarge = error == std::errc::result_out_of_range;
    if ((error != std::errc{} && !tooLarge) || length == first || length == text.size() ||
        text[length] != ';') {
        return {std::nullopt, length};
    }
    return {tooLarge ? 0xFFFFFFFF : value, length + 1};
}

// Why the character reference at `at` is not allowed, if it is not.
std::optional<XmlCharacterFault> ReferenceFault(std::string_view text, std::size_t at) {
    const auto read = ReadReference(text.substr(at));
    if (!read.codePoint) {
        return XmlCharacterFault{at, Localized({"a character reference is malformed",
                                                "une référence de caractère est mal formée"})};
    }
    if (!IsXmlChar(*read.codePoint)) {
        return XmlCharacterFault{
            at, Localized({"the character reference \"%1\" names a character not allowed in XML",
                           "la référence de caractère \"%1\" désigne un caractère interdit en XML"},
                          {text.substr(at, read.length)})};
    }
    return std::nullopt;
}

// What one pass over the whole text finds: the first character that is not allowed, and whether
// a character reference that is not allowed comes before it. Whether the reader decodes that
// reference depends on where it stands, which this pass does not follow.
struct TextScan {
    std::optional<XmlCharacterFault> character;
    bool faultyReference = false;
};

TextScan ScanText(std::string_view text) {
    TextScan scan;
    for (std::size_t at = NextToLookAt(text, 0); at < text.size(); at = NextToLookAt(text, at)) {
        if (text.substr(at).starts_with("&#")) {
            scan.faultyReference = scan.faultyReference || ReferenceFault(text, at).has_value();
            at += 2;
            continue;
        }
        const auto length = XmlCharacterLength(text, at);
        if (length == 0) {
            scan.character = FaultAt(text, at);
            return scan;
        }
        at += length;
    }
    return scan;
}

// The first character reference that is not allowed in `value`, a part of `text`.
std::optional<XmlCharacterFault> FirstReferenceFault(std::string_view text, const char* value) {
    const auto start = static_cast<std::size_t>(value - text.data());
    const std::string_view part(value);
    for (auto found = part.find("&#"); found != std::string_view::npos;
         found = part.find("&#", found + 2)) {
        if (auto fault = ReferenceFault(text, start + found)) {
            return fault;
        }
    }
    return std::nullopt;
}

// The first character reference that is not allowed where the reader decodes references, as
// pugixml finds its parts: attribute values and text; and in the DOCTYPE, which XML checks too.
// In comments, processing instructions and CDATA sections, "&#0;" is only text. Nothing when the
// text does not parse: the reader then says why.
std::optional<XmlCharacterFault> FindDecodedReferenceFault(std::string_view text) {
    // Without decoding, every value keeps its place: its offsets are those of `text`.
    std::string copy(text);
    pugi::xml_document document;
    if (!document.load_buffer_inplace(copy.data(), copy.size(),
                                      pugi::parse_minimal | pugi::parse_doctype,
                                      pugi::encoding_utf8)) {
        return std::nullopt;
    }
    const std::string_view parsed(copy);
    std::optional<XmlCharacterFault> first;
    ForEachNode(document, [&](const pugi::xml_node& node) {
        for (auto attribute = node.first_attribute(); attribute && !first;
             attribute = attribute.next_attribute()) {
            first = FirstReferenceFault(parsed, attribute.value());
        }
        const auto type = node.type();
        if (!first && (type == pugi::node_pcdata || type == pugi::node_doctype)) {
            first = FirstReferenceFault(parsed, node.value());
        }
    });
    return first;
}

} // namespace

std::optional<XmlCharacterFault> FindNonXmlCharacter(std::string_view text) {
    auto scan = ScanText(text);
    // Rare: only a list written by hand holds such a reference, and it may be only text.
    if (!scan.faultyReference) {
        return scan.character;
    }
    auto decoded = FindDecodedReferenceFault(text);
    if (decoded && (!scan.character || decoded->offset < scan.character->offset)) {
        return decoded;
    }
    return scan.character;
}

std::optional<XmlCharacterFault> FindNonXmlCharacterInValue(std::string_view value) {
    for (std::size_t at = 0; at < value.size();) {
        const auto length = XmlCharacterLength(value, at);
        if (length == 0) {
            return FaultAt(value, at);
        }
        at += length;
    }
    return std::nullopt;
}

std::string WithoutNonXmlCharacters(std::string_view value) {
    std::string kept;
    kept.reserve(value.size());
    for (std::size_t at = 0; at < value.size();) {
        if (const auto length = XmlCharacterLength(value, at)) {
            kept.append(value.substr(at, length));
            at += length;
            continue;
        }
        // A forbidden character goes whole; a byte that is not UTF-8 goes alone, and what
        // follows it is looked at afresh.
        at += std::max<std::size_t>(DecodeUtf8(value.substr(at)).length, 1);
    }
    return kept;
}

} // namespace lunavel
