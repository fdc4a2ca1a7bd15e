// SPDX-License-Identifier: GPL-3.0-or-later
#include "text_language.h"

#include <atomic>

namespace lunavel {
namespace {

// Atomic: the main program may make texts on other threads while its interface changes language.
std::atomic<TextLanguage> language{TextLanguage::English};

} // namespace

void SetTextLanguage(TextLanguage chosen) {
    // Relaxed order is enough because the language value is all that is shared: no other data is
    // published along with it.
    language.store(chosen, std::memory_order_relaxed);
}

TextLanguage CurrentTextLanguage() {
    return language.load(std::memory_order_relaxed);
}

// Copies the chosen pattern in one pass, putting values in place of %1 to %9. Inserted text is not
// scanned again, so a value that holds "%2" stays as it is.
std::string Localized(const LocalizedText& text, std::initializer_list<std::string_view> values) {
    const auto pattern = CurrentTextLanguage() == TextLanguage::French ? text.french : text.english;
    std::string result;
    result.reserve(pattern.size());
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char next = at + 1 < pattern.size() ? pattern[at + 1] : '\0';
        // A character below '1' wraps to a huge index, which the digit test below rejects before
        // any use; '2' gives index 1.
        const auto index = static_cast<std::size_t>(next - '1');
        if (pattern[at] == '%' && next >= '1' && next <= '9' && index < values.size()) {
            result += values.begin()[index];
            ++at;
        } else {
            result += pattern[at];
        }
    }
    return result;
}

} // namespace lunavel
