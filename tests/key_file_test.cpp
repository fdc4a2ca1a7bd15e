// SPDX-License-Identifier: GPL-3.0-or-later
// The one reader of desktop entries and icon theme indexes.
#include "key_file.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

using Kind = KeyFileLine::Kind;

// The first "=" splits an entry, so "Exec=a=b" gives "a=b". Blanks around key and value go, and so
// does one carriage return at the end: "a\r\r" keeps its first. Escapes such as "\\s" stay as
// written. Lines of kind Other or BadHeader leave name and value empty.
TEST(KeyFile, ReadsEachLineByTheSameRules) {
    const struct {
        const char* line;
        Kind kind;
        const char* name;
        const char* value;
    } cases[] = {
        {"", Kind::Other, "", ""},
        {" \t ", Kind::Other, "", ""},
        {"  # Name=commented", Kind::Other, "", ""},
        {"no equals sign", Kind::Other, "", ""},
        {" = no key", Kind::Other, "", ""},
        {"[Desktop Entry]", Kind::Header, "Desktop Entry", ""},
        {" [Icon Theme] \r", Kind::Header, "Icon Theme", ""},
        {"[16x16/apps]\r \t", Kind::Header, "16x16/apps", ""},
        {"[]", Kind::Header, "", ""},
        {"[Desktop Entry", Kind::BadHeader, "", ""},
        {"[a]=b", Kind::BadHeader, "", ""},
        {"Name=Editor", Kind::Entry, "Name", "Editor"},
        {" \tType \t= \tApplication \t\r", Kind::Entry, "Type", "Application"},
        {"Name[fr_FR@euro]=Éditeur", Kind::Entry, "Name[fr_FR@euro]", "Éditeur"},
        {"Exec=a=b", Kind::Entry, "Exec", "a=b"},
        {"Exec=", Kind::Entry, "Exec", ""},
        {"Exec=\\s lead", Kind::Entry, "Exec", "\\s lead"},
        {"Exec=a\rb\r", Kind::Entry, "Exec", "a\rb"},
        {"Exec=a\r\r", Kind::Entry, "Exec", "a\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = ReadKeyFileLine(c.line);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.name, c.name);
        EXPECT_EQ(line.value, c.value);
    }
}

// A key before the first header belongs to no group. A broken header ends the group before it, so
// C does not land in Two. The second [One] adds to the first: A goes from 1 to 2 to 3, and D is
// read although no newline follows it.
TEST(KeyFile, GathersGroupsLastKeyWinning) {
    const std::string text = "Before=any group\n"
                             "[One]\r\n"
                             "A=1\n"
                             "A=2\n"
                             "[Two]\n"
                             "B=x\n"
                             "[Broken\n"
                             "C=lost\n"
                             "[One]\n"
                             "A=3\n"
                             "D=4";
    EXPECT_EQ(ParseKeyFile(text),
              (KeyFileGroups{{"One", {{"A", "3"}, {"D", "4"}}}, {"Two", {{"B", "x"}}}}));
    EXPECT_EQ(ParseKeyFileGroup(text, "One"), (KeyFileGroup{{"A", "3"}, {"D", "4"}}));
    // A group without keys is an empty group, while a name that is absent gives nullopt, so
    // callers can tell the two apart.
    EXPECT_EQ(ParseKeyFileGroup("[Empty]\n", "Empty"), KeyFileGroup{});
    EXPECT_EQ(ParseKeyFileGroup(text, "Three"), std::nullopt);
}

} // namespace
} // namespace lunavel
