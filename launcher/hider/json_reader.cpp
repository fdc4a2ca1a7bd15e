// SPDX-License-Identifier: GPL-3.0-or-later
#include "json_reader.h"

#include <charconv>

namespace lunavel {
namespace {

// sway's trees nest a few levels for each split of a workspace; this bounds the recursion.
constexpr int kMaxDepth = 200;

// Comparing the range directly also holds for a negative char, which std::isdigit must not be
// given.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::uint32_t> HexDigit(char c) {
    if (IsDigit(c)) {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// The code must be at most 0x10FFFF and no surrogate; parseEscape sees to both. The first byte
// carries the length and the top bits, and each later byte six more bits: 0x20AC falls in the
// third case and becomes E2 82 AC.
void AppendUtf8(std::string& text, std::uint32_t code) {
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool IsHighSurrogate(std::uint32_t code) {
    return code >= 0xD800 && code < 0xDC00;
}

bool IsLowSurrogate(std::uint32_t code) {
    return code >= 0xDC00 && code < 0xE000;
}

} // namespace

// A recursive descent over the text, which fails at the first thing that is not JSON.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        JsonValue value;
        if (!parseValue(value, 0)) {
            return std::nullopt;
        }
        skipSpace();
        // The one value must reach the end of the text, so "1 2" is refused although its first
        // value parsed.
        return at_ == text_.size() ? std::optional(std::move(value)) : std::nullopt;
    }

private:
    // Expects a freshly made value: the cases for "null" and "false" rely on its defaults. After a
    // failure the value may be half filled, so callers drop it and fail too.
    bool parseValue(JsonValue& value, int depth) {
        skipSpace();
        // The outermost value has depth 0 and one at depth 200 is still read, so 201 empty
        // brackets inside one another pass and 202 fail.
        if (at_ >= text_.size() || depth > kMaxDepth) {
            return false;
        }
        switch (text_[at_]) {
        case '{':
            return parseObject(value, depth);
        case '[':
            return parseArray(value, depth);
        case '"':
            value.kind_ = JsonValue::Kind::String;
            return parseString(value.text_);
        case 't':
            value.kind_ = JsonValue::Kind::Boolean;
            value.boolean_ = true;
            return word("true");
        case 'f':
            value.kind_ = JsonValue::Kind::Boolean;
            return word("false");
        case 'n':
            return word("null");
        default:
            // Any other character ends here too, and fails for want of a digit.
            return parseNumber(value);
        }
    }

    bool parseObject(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Object;
        ++at_;
        // The loop below insists on a name after the brace and after each comma, so the empty
        // object is taken first, and a trailing comma is an error.
        if (next('}')) {
            return true;
        }
        do {
            std::string name;
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"' || !parseString(name) || !next(':')) {
                return false;
            }
            JsonValue member;
            if (!parseValue(member, depth + 1)) {
                return false;
            }
            // Names and values are appended together, and only once both have parsed, so the same
            // index finds both; member() depends on that. A repeated name is kept as a second
            // entry.
            value.names_.push_back(std::move(name));
            value.items_.push_back(std::move(member));
        } while (next(','));
        return next('}');
    }

    bool parseArray(JsonValue& value, int depth) {
        value.kind_ = JsonValue::Kind::Array;
        ++at_;
        if (next(']')) {
            return true;
        }
        do {
            JsonValue item;
            if (!parseValue(item, depth + 1)) {
                // In "[1,]" this meets the closing bracket where an item should be, and the whole
                // text fails.
                return false;
            }
            value.items_.push_back(std::move(item));
        } while (next(','));
        return next(']');
    }

    // At the opening quote.
    bool parseString(std::string& text) {
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') {
                return true;
            }
            // Where char is signed, bytes from 0x80 up are negative; without the cast, all text
            // beyond ASCII would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) {
                return false;
            }
            if (c != '\\') {
                text += c;
            } else if (!parseEscape(text)) {
                return false;
            }
        }
        return false;
    }

    // After the backslash.
    bool parseEscape(std::string& text) {
        if (at_ >= text_.size()) {
            return false;
        }
        const char c = text_[at_++];
        constexpr std::string_view kEscaped = "\"\\/bfnrt";
        constexpr std::string_view kMeant = "\"\\/\b\f\n\r\t";
        // The two strings run in parallel: the position of the letter in the first is that of its
        // meaning in the second.
        if (const auto found = kEscaped.find(c); found != std::string_view::npos) {
            text += kMeant[found];
            return true;
        }
        if (c != 'u') {
            return false;
        }
        auto code = hexCode();
        if (!code) {
            return false;
        }
        // at_ is at most the size of the text here, so substr() cannot throw; at the end it just
        // gives an empty view.
        if (IsHighSurrogate(*code) && text_.substr(at_, 2) == "\\u") {
            const auto resume = at_;
            at_ += 2;
            const auto low = hexCode();
            if (low && IsLowSurrogate(*low)) {
                // Each half brings ten bits: D83D gives 0x3D shifted to 0xF400, DE00 gives 0x200,
                // and with 0x10000 they make 0x1F600.
                code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
            } else {
                at_ = resume;
            }
        }
        // A surrogate left alone stands for no character.
        AppendUtf8(text, IsHighSurrogate(*code) || IsLowSurrogate(*code) ? 0xFFFD : *code);
        return true;
    }

    std::optional<std::uint32_t> hexCode() {
        // The subtraction is unsigned, and cannot wrap because at_ never passes the end.
        if (text_.size() - at_ < 4) {
            return std::nullopt;
        }
        std::uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const auto digit = HexDigit(text_[at_++]);
            if (!digit) {
                return std::nullopt;
            }
            code = code * 16 + *digit;
        }
        return code;
    }

    bool parseNumber(JsonValue& value) {
        value.kind_ = JsonValue::Kind::Number;
        const auto start = at_;
        take('-');
        // A leading zero ends the whole part. Of "012" only the 0 is taken, and the caller then
        // fails on the "12" left over.
        if (!take('0') && !digits()) {
            return false;
        }
        bool whole = true;
        if (take('.')) {
            whole = false;
            if (!digits()) {
                return false;
            }
        }
        if (take('e') || take('E')) {
            whole = false;
            if (!take('+')) {
                take('-');
            }
            if (!digits()) {
                return false;
            }
        }
        std::int64_t integer = 0;
        const char* end = text_.data() + at_;
        const auto [stop, error] = std::from_chars(text_.data() + start, end, integer);
        // A number such as 1.5, 1e3 or one beyond 64 bits is still valid JSON: it parses, but
        // integer_ stays empty. The flag is needed for text such as "1e3", where from_chars would
        // give 1, as is the check of where it stopped.
        if (whole && error == std::errc{} && stop == end) {
            value.integer_ = integer;
        }
        return true;
    }

    bool digits() {
        const auto start = at_;
        while (at_ < text_.size() && IsDigit(text_[at_])) {
            ++at_;
        }
        return at_ > start;
    }

    // Compares only as many characters as expected, so for "nullx" it succeeds and the caller
    // trips over the "x".
    bool word(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) {
            return false;
        }
        at_ += expected.size();
        return true;
    }

    // Takes the next character if it is that one.
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    // The same after any white space.
    bool next(char c) {
        skipSpace();
        return take(c);
    }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // A view, not a copy: the text must outlive the parser.
    std::string_view text_;
    std::size_t at_ = 0;
};

const JsonValue* JsonValue::member(std::string_view name) const {
    // Going backwards makes the last of several equal names win. Other kinds have no names, so
    // they need no check of their own.
    for (std::size_t i = names_.size(); i > 0; --i) {
        if (names_[i - 1] == name) {
            return &items_[i - 1];
        }
    }
    return nullptr;
}

const std::vector<JsonValue>& JsonValue::items() const {
    static const std::vector<JsonValue> kNone;
    // An object keeps its values in items_ as well; the check on the kind stops them from passing
    // for an array's items.
    return kind_ == Kind::Array ? items_ : kNone;
}

std::optional<bool> JsonValue::boolean() const {
    return kind_ == Kind::Boolean ? std::optional(boolean_) : std::nullopt;
}

std::optional<std::int64_t> JsonValue::integer() const {
    // Only parseNumber sets this, so it is empty for every other kind.
    return integer_;
}

std::optional<std::string_view> JsonValue::string() const {
    // The view points into this value and is good only as long as the value is.
    return kind_ == Kind::String ? std::optional<std::string_view>(text_) : std::nullopt;
}

// Strings are copied into the result, so the text may go once this returns.
std::optional<JsonValue> ParseJson(std::string_view text) {
    return JsonParser(text).document();
}

} // namespace lunavel
