// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

// Checks that control characters become visible escapes while printable UTF-8 passes unchanged,
// and that bytes forming no valid UTF-8, such as the encoded surrogate ed a0 80, are written out
// singly.
TEST(EscapeControls, WritesOutWhatATerminalWouldObey) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"/opt/Café/日本/😀 'q' \\ ok", "/opt/Café/日本/😀 'q' \\ ok"},
        {"a\nb\tc\rd", "a\\nb\\tc\\rd"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\xc2\x9b"
         "31m\xc2\x85",
         "\\u009b31m\\u0085"},
        {"latin\xe9 \xff\xc3", "latin\\xe9 \\xff\\xc3"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.shown) << c.text;
    }
    // The second argument names further characters to put a backslash before.
    EXPECT_EQ(EscapeControls("it's a\\b\n", "\\'"), "it\\'s a\\\\b\\n");
}

} // namespace
} // namespace lunavel
