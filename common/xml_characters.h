// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lunavel {

// Where a text stops being XML 1.0 in UTF-8, and why.
struct XmlCharacterFault {
    std::size_t offset = 0; // in bytes
    std::string description;
};

// Checks what the XML reader lets through: bytes that are not UTF-8, characters that XML 1.0
// forbids (NUL and most other control characters, U+FFFE, U+FFFF), written as they are or as
// character references. Comments, CDATA sections and processing instructions hold no references.
// One quick pass over the text; a second look, on a copy, only when a reference is at fault.
std::optional<XmlCharacterFault> FindNonXmlCharacter(std::string_view text);

// The same for a value that is written with its characters as they are, such as a name before it
// is escaped: there "&#0;" is text, not a reference.
std::optional<XmlCharacterFault> FindNonXmlCharacterInValue(std::string_view value);

// The value without what FindNonXmlCharacterInValue finds: bytes that are not UTF-8 and the
// characters that XML 1.0 forbids.
std::string WithoutNonXmlCharacters(std::string_view value);

} // namespace lunavel
