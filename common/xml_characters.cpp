#include "xml_characters.h"

#include "text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace lunavel {
namespace {

bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

std::string CodePointText(std::uint32_t c) {
    std::ostringstream out;
    out << "U+" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << c;
    return out.str();
}

std::string ByteText(unsigned char byte) {
    std::ostringstream out;
    out << "0x" << std::uppercase << std::hex << std::setw(2) << std::setfill('0')
        << static_cast<unsigned>(byte);
    return out.str();
}

// Eight bytes at once: true when none needs a closer look (all printable ASCII but < and &).
bool IsPlainBlock(const char* bytes) {
    std::uint64_t x = 0;
    std::memcpy(&x, bytes, sizeof x);
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const auto hasLess = [](std::uint64_t v, std::uint64_t n) {
        return (v - ones * n) & ~v & highs;
    };
    return ((x & highs) | hasLess(x, 0x20) | hasZero(x ^ (ones * '<')) |
            hasZero(x ^ (ones * '&'))) == 0;
}

// Markup whose content holds no references, with the text that closes it.
struct Section {
    std::string_view opens;
    std::string_view closes;
};
constexpr std::array kSections{Section{"<!--", "-->"}, Section{"<![CDATA[", "]]>"},
                               Section{"<?", "?>"}};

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

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    std::optional<XmlCharacterFault> run();

private:
    std::optional<XmlCharacterFault> step();
    std::optional<XmlCharacterFault> character();
    std::optional<XmlCharacterFault> reference();
    bool enterSection();

    std::string_view text_;
    std::size_t at_ = 0;
    std::string_view closes_; // non-empty inside a section
};

std::optional<XmlCharacterFault> Scanner::run() {
    while (at_ < text_.size()) {
        if (closes_.empty() && at_ + 8 <= text_.size() && IsPlainBlock(text_.data() + at_)) {
            at_ += 8;
        } else if (auto fault = step()) {
            return fault;
        }
    }
    return std::nullopt;
}

std::optional<XmlCharacterFault> Scanner::step() {
    const auto rest = text_.substr(at_);
    if (!closes_.empty()) {
        if (rest.starts_with(closes_)) {
            at_ += closes_.size();
            closes_ = {};
            return std::nullopt;
        }
        return character();
    }
    if (rest.front() == '<' && enterSection()) {
        return std::nullopt;
    }
    if (rest.starts_with("&#")) {
        return reference();
    }
    return character();
}

bool Scanner::enterSection() {
    for (const auto& section : kSections) {
        if (text_.substr(at_).starts_with(section.opens)) {
            at_ += section.opens.size();
            closes_ = section.closes;
            return true;
        }
    }
    return false;
}

std::optional<XmlCharacterFault> Scanner::character() {
    const auto decoded = DecodeUtf8(text_.substr(at_));
    if (decoded.length == 0) {
        return XmlCharacterFault{
            at_, "the byte " + ByteText(static_cast<unsigned char>(text_[at_])) + " is not UTF-8"};
    }
    if (!IsXmlChar(decoded.codePoint)) {
        return XmlCharacterFault{at_, "the character " + CodePointText(decoded.codePoint) +
                                          " is not allowed in XML"};
    }
    at_ += decoded.length;
    return std::nullopt;
}

std::optional<XmlCharacterFault> Scanner::reference() {
    const auto read = ReadReference(text_.substr(at_));
    if (!read.codePoint) {
        return XmlCharacterFault{at_, "a character reference is malformed"};
    }
    if (!IsXmlChar(*read.codePoint)) {
        return XmlCharacterFault{at_, "the character reference \"" +
                                          std::string(text_.substr(at_, read.length)) +
                                          "\" names a character not allowed in XML"};
    }
    at_ += read.length;
    return std::nullopt;
}

} // namespace

std::optional<XmlCharacterFault> FindNonXmlCharacter(std::string_view text) {
    return Scanner(text).run();
}

} // namespace lunavel
