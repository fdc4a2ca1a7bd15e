// SPDX-License-Identifier: GPL-3.0-or-later
#include "language.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <clocale>
#include <locale.h>
#include <span>

namespace lunavel::test {

// Switches the language of texts for a scope, and judges whether a text reads as French or
// English. ScopedTextLanguage saves, sets and restores both the program's own language and the C
// library's message locale; if setlocale cannot find the locale it changes nothing, and
// systemReasonsFollow_ is false. Both are shared by the whole process, so nested scopes must end
// in reverse order. FrenchLocaleCompiled() tests for the locale without switching to it.
ScopedTextLanguage::ScopedTextLanguage(TextLanguage language)
    : savedLanguage_(CurrentTextLanguage()), savedLocale_(std::setlocale(LC_MESSAGES, nullptr)) {
    SetTextLanguage(language);
    systemReasonsFollow_ =
        std::setlocale(LC_MESSAGES, language == TextLanguage::French ? kFrenchLocale : "C") !=
        nullptr;
}

ScopedTextLanguage::~ScopedTextLanguage() {
    std::setlocale(LC_MESSAGES, savedLocale_.c_str());
    SetTextLanguage(savedLanguage_);
}

bool FrenchLocaleCompiled() {
    const locale_t french = ::newlocale(LC_MESSAGES_MASK, kFrenchLocale, nullptr);
    if (french == nullptr) {
        return false;
    }
    ::freelocale(french);
    return true;
}

namespace {

// The spaces make these match whole words only.
constexpr std::array kEnglishWords{" the ",  " is ", " not ", " cannot ", " does ", " which ",
                                   " has ",  " no ", " be ",  " of ",     " and ",  " such ",
                                   " with ", " it ", " its ", " there ",  " to "};
constexpr std::array kFrenchWords{" n'",    " ne ", " est ", " pas ", " une ",      " du ",
                                  " dans ", " de ", " le ",  " la ",  "impossible", " qui "};

// French puts a space before these, plain or no-break (U+00A0, or U+202F narrow), as translators
// choose; English none of them.
bool SpaceEndsAt(std::string_view text, std::size_t end) {
    // The no-break spaces take several bytes in UTF-8, so endings are compared, not single
    // characters.
    const auto before = text.substr(0, end);
    return before.ends_with(' ') || before.ends_with("\u00a0") || before.ends_with("\u202f");
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::ranges::transform(lowered, lowered.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The added spaces let the first and last words match too: "The file" becomes " the file ",
    // which contains " the ".
    return " " + lowered + " ";
}

} // namespace

::testing::AssertionResult ReadsAs(TextLanguage language, std::string_view text) {
    const bool french = language == TextLanguage::French;
    const auto words = Lowered(text);
    // Looks for words of the other language, so a text with none from either list passes for both.
    for (const char* word : french ? std::span<const char* const>(kEnglishWords)
                                   : std::span<const char* const>(kFrenchWords)) {
        if (words.find(word) != std::string::npos) {
            return ::testing::AssertionFailure() << "\"" << word << "\" in: " << text;
        }
    }
    // Quoted values are paths and words of files, written as they are.
    bool quoted = false;
    // Starts at 1, as each step looks at the character before. A quote flips the state for the
    // character after it: in "a:b" : no, the colon inside the quotes is passed over, and the one
    // after them has a space before it, right for French and wrong for English.
    for (std::size_t at = 1; at < text.size(); ++at) {
        quoted = quoted != (text[at - 1] == '"');
        if (!quoted && std::string_view("!?:;").find(text[at]) != std::string_view::npos &&
            SpaceEndsAt(text, at) != french) {
            return ::testing::AssertionFailure() << (french ? "no space" : "a space") << " before '"
                                                 << text[at] << "' in: " << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace lunavel::test
