// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace lunavel {

// The language of the texts that the shared library gives a person: the reasons of failed
// operations, the system's own reasons among them. One per process: these texts are made deep
// inside operations that no caller hands a language to, and a program speaks one language at a
// time. Each program sets it at its start, the main program again when its interface changes.
enum class TextLanguage { English, French };

// English until set.
void SetTextLanguage(TextLanguage language);
TextLanguage CurrentTextLanguage();

// One text in each language; %1 to %9 stand for the values that Localized fills in, in the order
// each language needs.
struct LocalizedText {
    std::string_view english;
    std::string_view french;
};

// The text in the current language, each %N replaced by the Nth value. One pass: a value that
// holds "%1" itself, as a path may, stays as it is.
std::string Localized(const LocalizedText& text,
                      std::initializer_list<std::string_view> values = {});

} // namespace lunavel
