#include "xml_characters.h"

#include "text.h"
#include "text_language.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool NeedsALook(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte >= 0x80 || c == '<' || c == '&';
}

// The first byte at or after `from` that needs a closer look: a control character, a byte of a
// character beyond ASCII, '<' or '&'. Many bytes at a time, as most of a list is plain ASCII.
std::size_t NextToLookAt(std::string_view text, std::size_t from) {
#if defined(__SSE2__)
    // A signed comparison with 0x20 also catches the bytes from 0x80 up, which are negative.
    const __m128i space = _mm_set1_epi8(0x20);
    const __m128i less = _mm_set1_epi8('<');
    const __m128i ampersand = _mm_set1_epi8('&');
    for (; from + 16 <= text.size(); from += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
        const __m128i marks =
            _mm_or_si128(_mm_cmplt_epi8(x, space),
                         _mm_or_si128(_mm_cmpeq_epi8(x, less), _mm_cmpeq_epi8(x, ampersand)));
        if (const int mask = _mm_movemask_epi8(marks); mask != 0) {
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
        const auto marks =
            (x & highs) | below(x, 0x20) | zeros(x ^ (ones * '<')) | zeros(x ^ (ones * '&'));
        if (marks != 0) {
            return from + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
        }
    }
    while (from < text.size() && !NeedsALook(text[from])) {
        ++from;
    }
    return from;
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
    while (true) {
        if (closes_.empty()) {
            at_ = NextToLookAt(text_, at_);
        }
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        if (auto fault = step()) {
            return fault;
        }
    }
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
    // Only "<!" and "<?" open a section.
    if (rest.front() == '<' && rest.size() > 1 && (rest[1] == '!' || rest[1] == '?') &&
        enterSection()) {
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
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if ((byte >= 0x20 && byte < 0x80) || byte == '\n' || byte == '\t' || byte == '\r') {
        ++at_;
        return std::nullopt;
    }
    const auto decoded = DecodeUtf8(text_.substr(at_));
    if (decoded.length == 0) {
        return XmlCharacterFault{
            at_, Localized({"the byte %1 is not UTF-8", "l'octet %1 n'est pas de l'UTF-8"},
                           {ByteText(static_cast<unsigned char>(text_[at_]))})};
    }
    if (!IsXmlChar(decoded.codePoint)) {
        return XmlCharacterFault{at_, Localized({"the character %1 is not allowed in XML",
                                                 "le caractère %1 n'est pas permis en XML"},
                                                {CodePointText(decoded.codePoint)})};
    }
    at_ += decoded.length;
    return std::nullopt;
}

std::optional<XmlCharacterFault> Scanner::reference() {
    const auto read = ReadReference(text_.substr(at_));
    if (!read.codePoint) {
        return XmlCharacterFault{at_, Localized({"a character reference is malformed",
                                                 "une référence de caractère est mal formée"})};
    }
    if (!IsXmlChar(*read.codePoint)) {
        return XmlCharacterFault{
            at_,
            Localized({"the character reference \"%1\" names a character not allowed in XML",
                       "la référence de caractère \"%1\" désigne un caractère interdit en XML"},
                      {text_.substr(at_, read.length)})};
    }
    at_ += read.length;
    return std::nullopt;
}

} // namespace

std::optional<XmlCharacterFault> FindNonXmlCharacter(std::string_view text) {
    return Scanner(text).run();
}

} // namespace lunavel
