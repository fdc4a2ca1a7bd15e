// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_language.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace lunavel::test {

// The shared library's text language and the system's reasons (LC_MESSAGES) in one language
// until the object dies; French reasons need the fr_FR.UTF-8 locale compiled (scripts/setup
// --tests).
class ScopedTextLanguage {
public:
    explicit ScopedTextLanguage(TextLanguage language);
    ~ScopedTextLanguage();
    ScopedTextLanguage(const ScopedTextLanguage&) = delete;
    ScopedTextLanguage& operator=(const ScopedTextLanguage&) = delete;

    // Whether the system gives its reasons in that language too.
    bool systemReasonsFollow() const { return systemReasonsFollow_; }

private:
    TextLanguage savedLanguage_;
    std::string savedLocale_;
    bool systemReasonsFollow_ = false;
};

inline constexpr const char* kFrenchLocale = "fr_FR.UTF-8";
inline constexpr const char* kNoFrenchLocale =
    "the fr_FR.UTF-8 locale is not compiled here; scripts/setup --tests compiles it";

bool FrenchLocaleCompiled();

// Whether the text reads as that language: none of the other's common words, and French spacing
// before "!", "?", ":" and ";" in French (a plain or a no-break space), none in English.
::testing::AssertionResult ReadsAs(TextLanguage language, std::string_view text);

} // namespace lunavel::test
