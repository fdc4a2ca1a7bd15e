// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_io.h"
#include "item_file.h"
#include "support/fixtures.h"
#include "text.h"

#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel {
namespace {

using test::Names;
using test::ReadFile;
using test::TempHome;
using test::WriteFile;

enum class Kind { Read, Missing, Malformed, Unreadable };

// A read's outcome laid flat for comparisons: no records on a failure, no error text on success.
struct Flat {
    Kind kind = Kind::Read;
    std::vector<ItemRecord> records;
    std::string error;
};

// Turns a result into a plain value, so that a test can compare kind, records and error without
// first asking which of them exists.
Flat Flatten(const ItemRecords& read) {
    if (read) {
        return {Kind::Read, *read, {}};
    }
    const auto kind = [&] {
        // The switch has no default, so a compiler that checks enumerations can point here when a
        // new kind of fault is added.
        switch (read.error().kind) {
        case ItemFileFault::Missing:
            return Kind::Missing;
        case ItemFileFault::Malformed:
            return Kind::Malformed;
        case ItemFileFault::Unreadable:
            break;
        }
        return Kind::Unreadable;
    }();
    return {kind, {}, read.error().detail};
}

Flat Parse(std::string_view text) {
    return Flatten(ParseItemDocument(text));
}

Flat Read() {
    return Flatten(ReadItemFile().records);
}

// The whitespace that is trimmed is space, tab, carriage return and line feed. A vertical tab is
// not among them, so "\vTrue" does not hide, and neither does any other word for yes, such as "1"
// or "yes".
TEST(HideFlag, ReadsOnlyTrueIgnoringCaseAndSurroundingWhitespace) {
    const struct {
        const char* text;
        bool hidden;
    } cases[] = {
        {"True", true},      {"true", true},   {"TRUE", true},    {"  True\t\n", true},
        {"\r\ntRuE ", true}, {"False", false}, {"1", false},      {"yes", false},
        {"", false},         {"Tr ue", false}, {"Truely", false}, {"\vTrue", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HideFlagFromText(c.text), c.hidden) << '"' << c.text << '"';
    }
}

// The mirror image of the hide flag: an item stays on unless the text is plainly "false", so an
// empty, misspelt or unknown value never switches it off.
TEST(EnabledFlag, OnlyFalseIgnoringCaseAndSurroundingWhitespaceSwitchesOff) {
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {
        {"False", false}, {"false", false},  {"FALSE", false},  {" \tfAlSe\r\n", false},
        {"True", true},   {"0", true},       {"no", true},      {"", true},
        {"Fa lse", true}, {"Falsely", true}, {"\vFalse", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EnabledFlagFromText(c.text), c.enabled) << '"' << c.text << '"';
    }
}

// Nothing is treated as an escaped backslash: in "\\d" both go and "d" is left. A path with a real
// backslash therefore cannot come back from the file, which is why FindPathFault has a fault of
// its own for it.
TEST(UnescapeStoredPath, DeletesEveryBackslash) {
    EXPECT_EQ(UnescapeStoredPath(R"(/opt/My\ App/run\ it.desktop)"), "/opt/My App/run it.desktop");
    EXPECT_EQ(UnescapeStoredPath(R"(/a\;b\$\(c\)\\d)"), "/a;b$(c)d");
    EXPECT_EQ(UnescapeStoredPath("/plain/path"), "/plain/path");
    EXPECT_EQ(UnescapeStoredPath(""), "");
}

TEST(ItemDocument, SerializesDeclarationAttributeOrderAndFlags) {
    const auto text = SerializeItemDocument({{"Mail & News", R"(/apps/mail\ app.desktop)", true},
                                             {"Term \"<x>\"", "/usr/bin/xterm", false}});
    // The characters &, < and the double quote are escaped, while > may stand as it is in an
    // attribute. The backslash in the path is no XML matter and is written unchanged.
    EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="Mail &amp; News" path="/apps/mail\ app.desktop" masked="True" />
  <app appname="Term &quot;&lt;x>&quot;" path="/usr/bin/xterm" masked="False" />
</apps>
)");
}

// Each option beyond the three attributes is written only when it is not the default, after
// them: a list with every item on, started at once and waited for by none keeps the three alone.
TEST(ItemDocument, WritesEachOptionOnlyWhenItIsNotTheDefault) {
    // The fields after the path are masked, enabled, delay in seconds and wait. The last two
    // records hold delays just outside the range of 0 to 600, one on each side.
    const std::vector<ItemRecord> records{
        {"On", "/on", true, true},
        {"Off", "/off", true, false},
        {"Later", "/later", false, true, 5},
        {"Tray", "/tray", false, true, 0, true},
        {"All", "/all", true, false, 600, true},
        {"Beyond", "/beyond", false, true, 601},
        {"Before", "/before", false, true, -1},
    };
    const auto text = SerializeItemDocument(records);
    // The writer brings a delay into range before it compares it with the default: 601 becomes 600
    // and is written, while -1 becomes 0 and is left out like any other 0.
    EXPECT_EQ(text, R"(<?xml version="1.0" encoding="UTF-8"?>
<apps>
  <app appname="On" path="/on" masked="True" />
  <app appname="Off" path="/off" masked="True" enabled="False" />
  <app appname="Later" path="/later" masked="False" delay="5" />
  <app appname="Tray" path="/tray" masked="False" wait="True" />
  <app appname="All" path="/all" masked="True" enabled="False" delay="600" wait="True" />
  <app appname="Beyond" path="/beyond" masked="False" delay="600" />
  <app appname="Before" path="/before" masked="False" />
</apps>
)");
    const auto parsed = Parse(text);
    ASSERT_EQ(parsed.kind, Kind::Read) << parsed.error;
    auto expected = records;
    // These two records do not come back as they went in, because the writer changed their delays.
    // They are found by position, so a record added before them moves the indexes.
    expected[5].delaySeconds = 600;
    expected[6].delaySeconds = 0;
    EXPECT_EQ(parsed.records, expected);
}

// Only a plain decimal number is a delay; a sign, a fraction, a unit or other digits hold nothing
// up, and no number holds the list up longer than the largest delay.
TEST(ItemDelay, APlainDecimalNumberOfSecondsUpToTheLargestDelay) {
    // Too large a number ends at 600, however many digits it has. The value 4294967301 is 2^32 + 5
    // and would turn into 5 if it wrapped round in 32 bits. Leading zeros do not make a number
    // octal, so "007" is 7, and a text with anything but digits between the trimmed ends gives 0
    // rather than its leading digits.
    const struct {
        std::string text;
        int seconds;
    } cases[] = {
        {"5", 5},
        {"0", 0},
        {"600", 600},
        {"007", 7},
        {" \t42\r\n", 42},
        {"601", 600},
        {"4294967301", 600},
        {"99999999999999999999999999999999", 600},
        {"-5", 0},
        {"+5", 0},
        {"1.5", 0},
        {"5s", 0},
        {"5 s", 0},
        {"0x10", 0},
        {"1e3", 0},
        {"", 0},
        {"\v5", 0},
        {"\xd9\xa5", 0},     // ARABIC-INDIC DIGIT FIVE
        {"\xef\xbc\x95", 0}, // FULLWIDTH DIGIT FIVE
    };
    for (const auto& c : cases) {
        // The text is escaped for the failure message, as some cases hold control characters that
        // would garble a terminal.
        EXPECT_EQ(DelayFromText(c.text), c.seconds) << '"' << EscapeControls(c.text) << '"';
    }
}

// Attributes may stand in any order. XML forbids the same attribute twice, but the reader accepts
// it and takes the first, so item c is off by " FALSE " although "True" follows. The value "off"
// is not "false" and leaves item d on, and a missing masked means a visible item.
TEST(ItemDocument, ReadsEnabledWhereverItStandsAndTheFirstOfTwo) {
    const auto parsed = Parse(R"(<apps>
  <app enabled="false" appname="a" path="/a" masked="False"/>
  <app appname="b" path="/b" enabled="True" masked="True"/>
  <app appname="c" path="/c" enabled=" FALSE " enabled="True"/>
  <app appname="d" path="/d" enabled="off"/>
</apps>)");
    ASSERT_EQ(parsed.kind, Kind::Read) << parsed.error;
    EXPECT_EQ(parsed.records, (std::vector<ItemRecord>{{"a", "/a", false, false},
                                                       {"b", "/b", true, true},
                                                       {"c", "/c", false, false},
                                                       {"d", "/d", false, true}}));
}

// A character reference is decoded before the number is read, so "&#x36;0" is 60. The tab and the
// line end around the 7 are trimmed, "yes" and "1" do not mean wait, and the limits hold on
// reading as on writing: 9000 gives 600 and -1 gives 0.
TEST(ItemDocument, ReadsDelayAndWaitWhereverTheyStandAndTheFirstOfTwo) {
    const auto parsed = Parse(R"(<apps>
  <app wait="True" delay="30" appname="a" path="/a"/>
  <app appname="b" path="/b" delay="&#x36;0" wait=" true "/>
  <app appname="c" path="/c" delay="10" delay="20" wait="False" wait="True"/>
  <app appname="d" path="/d" delay="	7
" wait="yes"/>
  <app appname="e" path="/e" delay="-1" wait="1"/>
  <app appname="f" path="/f" delay="9000"/>
</apps>)");
    ASSERT_EQ(parsed.kind, Kind::Read) << parsed.error;
    EXPECT_EQ(parsed.records, (std::vector<ItemRecord>{{"a", "/a", false, true, 30, true},
                                                       {"b", "/b", false, true, 60, true},
                                                       {"c", "/c", false, true, 10, false},
                                                       {"d", "/d", false, true, 7, false},
                                                       {"e", "/e", false, true, 0, false},
                                                       {"f", "/f", false, true, 600, false}}));
}

// Covers what escaping could harm: quotes of both kinds, an ampersand, a tab in a path, a
// backslash, letters outside ASCII, and a record whose name and path are both empty and which must
// not be skipped.
TEST(ItemDocument, RoundTripsNamesAndPathsUnchanged) {
    const std::vector<ItemRecord> records{
        {"Mail & News", R"(/apps/mail\ app.desktop)", true},
        {"Ünïcødé <é>", "/opt/日本語/app", false},
        {"", "", false},
        {"quote\"s 'both'", "/a\tb", true},
        {"off", "/off", false, false},
        {"tray", "/tray", true, false, 12, true},
    };
    const auto parsed = Parse(SerializeItemDocument(records));
    ASSERT_EQ(parsed.kind, Kind::Read) << parsed.error;
    EXPECT_EQ(parsed.records, records);
}

// The records follow the order of the start tags, so an item that holds another comes before the
// one inside it. The name of the root does not matter, and a missing attribute reads as an empty
// text or as not masked.
TEST(ItemDocument, ReadsAppElementsAtAnyDepthInDocumentOrder) {
    const auto parsed = Parse(R"(<?xml version="1.0"?>
<list>
  <app appname="first" path="/one" masked=" true "/>
  <group><deeper><app path="/two"/></deeper></group>
  <app masked="yes" appname="third"><app appname="inner" path="/four" masked="TRUE"/></app>
</list>)");
    ASSERT_EQ(parsed.kind, Kind::Read) << parsed.error;
    const std::vector<ItemRecord> expected{{"first", "/one", true},
                                           {"", "/two", false},
                                           {"third", "", false},
                                           {"inner", "/four", true}};
    EXPECT_EQ(parsed.records, expected);
}

TEST(ItemDocument, MalformedGivesReaderTextWithPosition) {
    const auto parsed = Parse("<apps>\n  <app appname=\"x\" path=\"/y\">\n</apps>");
    EXPECT_EQ(parsed.kind, Kind::Malformed);
    EXPECT_TRUE(parsed.records.empty());
    EXPECT_NE(parsed.error.find("line 3"), std::string::npos) << parsed.error;
}

TEST(ItemDocument, HostileDocumentsGiveAClearOutcome) {
    std::string nested;
    // A reader that called itself once for each level would run out of stack at 200000 levels, so
    // this shows that depth costs no recursion. The item at the bottom must still be found.
    for (int i = 0; i < 200000; ++i) {
        nested += "<a>";
    }
    nested += "<app path=\"/deep\"/>";
    for (int i = 0; i < 200000; ++i) {
        nested += "</a>";
    }
    const auto deepResult = Parse(nested);
    ASSERT_EQ(deepResult.kind, Kind::Read);
    EXPECT_EQ(deepResult.records.at(0).path, "/deep");

    const std::string longValue(100000, 'x');
    const auto longResult =
        Parse("<apps><app appname=\"" + longValue + "\" path=\"/" + longValue + "\"/></apps>");
    ASSERT_EQ(longResult.kind, Kind::Read);
    EXPECT_EQ(longResult.records.at(0).appname, longValue);

    // Entities of a DOCTYPE are never expanded: no billion laughs.
    const auto entities = Parse(R"(<?xml version="1.0"?>
<!DOCTYPE apps [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY x SYSTEM "file:///etc/passwd">]>
<apps><app appname="&c;" path="&x;"/></apps>)");
    ASSERT_EQ(entities.kind, Kind::Read);
    // Expanded, &c; would be 8 * 8 * 10 = 640 letters. The name keeps the reference itself as
    // text, and in the same way the path keeps &x; in place of the contents of a file.
    EXPECT_EQ(entities.records.at(0).appname, "&c;");
    EXPECT_EQ(entities.records.at(0).path, "&x;");
}

// Malformed covers bytes that are not UTF-8, characters that XML does not allow and references to
// such characters. A column counts from 1 in the text as written: in the first case 17 characters
// of markup and the 8 of "/opt/caf" put the bad byte at column 26. In the second, "&#117;" counts
// as six columns, and the position is that of the ampersand.
TEST(ItemDocument, TextThatIsNotXmlInUtf8IsMalformed) {
    const struct {
        std::string text;
        std::string error; // empty: the document reads
    } cases[] = {
        {"<apps><app path=\"/opt/caf\xe9.desktop\"/></apps>",
         "the byte 0xE9 is not UTF-8 (line 1, column 26)"},
        {"<apps>\n<app path=\"/bin/tr&#117;e&#0;.desktop\"/></apps>",
         "the character reference \"&#0;\" names a character not allowed in XML (line 2, "
         "column 26)"},
        {std::string("<apps><app path=\"/a\0b\"/></apps>", 30),
         "the character U+0000 is not allowed in XML (line 1, column 20)"},
        {"<apps><app path=\"/a&#x1B;[2J\"/></apps>", "names a character not allowed"},
        {"<apps><app path=\"/a&#xFFFE;\"/></apps>", "names a character not allowed"},
        {"<apps><app path=\"/a&#99999999999;\"/></apps>", "names a character not allowed"},
        {"<apps><app path=\"/a&#x;\"/></apps>", "a character reference is malformed"},
        {"<apps><app path=\"/a&#12\"/></apps>", "a character reference is malformed"},
        {"<apps><app path=\"/\x1b[2J\"/></apps>", "the character U+001B is not allowed"},
        {"<apps><app path=\"/\xef\xbf\xbe\"/></apps>", "the character U+FFFE is not allowed"},
        {"<apps><app path=\"/\xc0\xaf\"/></apps>", "the byte 0xC0 is not UTF-8"},
        {"<apps><app path=\"/\xed\xa0\x80\"/></apps>", "the byte 0xED is not UTF-8"},
        {"<apps><app path=\"/\xf4\x90\x80\x80\"/></apps>", "the byte 0xF4 is not UTF-8"},
        {"<apps><app path=\"/\xe2\x82\"/></apps>", "the byte 0xE2 is not UTF-8"},
        {"\xff\xfe<\0a\0p\0p\0s\0/\0>\0", "the byte 0xFF is not UTF-8"},
        // The reader takes "<?" and "<!--" in a value as text, and decodes what follows.
        {"<apps><app appname=\"<?\" path=\"/a&#1088888888888888;\"/></apps>",
         "names a character not allowed in XML (line 1, column 33)"},
        {"<apps><app path=\"<!--&#0;-->\"/></apps>", "names a character not allowed"},
        {"<!DOCTYPE r [<!-- \" -->]><r a=\"> <!-- &#0; -->\"/>", "(line 1, column 39)"},
        {"<apps>&#1;</apps>", "names a character not allowed"},
        {"<!DOCTYPE apps [<!ENTITY x \"&#0;\">]><apps/>", "names a character not allowed"},
        // Comments, CDATA and processing instructions hold no references; the rest is fine XML.
        {"\xef\xbb\xbf<?xml version=\"1.0\"?><!-- &#0; --><?pi &#1;?><apps><x><![CDATA[&#2;]]></x>"
         "<app appname=\"\xe6\x97\xa5 &#233;&#x1F600;\" path=\"/\xf0\x9f\x98\x80\"/></apps>",
         ""},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.text);
        if (c.error.empty()) {
            EXPECT_EQ(parsed.kind, Kind::Read) << parsed.error;
            continue;
        }
        EXPECT_EQ(parsed.kind, Kind::Malformed) << c.error;
        EXPECT_TRUE(parsed.records.empty()) << c.error;
        // The expected text is looked for inside the message, so a case may give the whole of it
        // with its position, or just the part that matters.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << parsed.error << " / " << c.error;
    }
    // This takes the last row of the table, the one that reads, so new cases belong before it. Its
    // references in the comment, the processing instruction and the CDATA section are passed over,
    // while &#233; and &#x1F600; in the name are decoded to the UTF-8 bytes compared below.
    const auto fine = Parse(cases[std::size(cases) - 1].text);
    ASSERT_EQ(fine.records.size(), 1u);
    EXPECT_EQ(fine.records[0].appname, "\xe6\x97\xa5 \xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(fine.records[0].path, "/\xf0\x9f\x98\x80");
}

// The check looks at many bytes at a time: a fault is found wherever it falls among them, and a
// reference or a section split across them is read as a whole.
TEST(ItemDocument, AFaultIsFoundWhereverItFalls) {
    const struct {
        std::string text;
        bool malformed;
    } inserts[] = {
        {"\x01", true},         {"&#1;", true},         {"&#x1F;", true},       {"\xff", true},
        {"\xef\xbf\xbe", true}, {"<!--&#1;-->", false}, {"<?pi &#1;?>", false}, {"&amp;#1;", false},
        {"\t\r\n", false},      {"\xc3\xa9", false},
    };
    for (const auto& insert : inserts) {
        // Moving the insert one byte at a time through 40 places puts its start, its middle and
        // its end on each side of any block boundary in that stretch.
        for (std::size_t offset = 0; offset < 40; ++offset) {
            SCOPED_TRACE(EscapeControls(insert.text) + " at " + std::to_string(offset));
            const auto parsed = Parse("<apps>" + std::string(offset, 'x') + insert.text +
                                      std::string(40, 'y') + "</apps>");
            if (!insert.malformed) {
                EXPECT_EQ(parsed.kind, Kind::Read) << parsed.error;
                continue;
            }
            EXPECT_EQ(parsed.kind, Kind::Malformed);
            // The tag <apps> takes six columns, so the insert starts at column 7 for offset 0 and
            // at column 46 for offset 39.
            const auto column = "(line 1, column " + std::to_string(7 + offset) + ")";
            EXPECT_NE(parsed.error.find(column), std::string::npos) << parsed.error;
        }
    }
}

// A name is only shown: what XML cannot hold is dropped from it, and the list stays readable.
TEST(ItemFile, NamesLoseOnlyTheCharactersXmlCannotHold) {
    // Bytes that are not UTF-8 go as well, and nothing is put in their place: "caf\xe9 \xe2\x82
    // \xc0\xaf" keeps its two spaces and becomes "caf  ". From the escape sequence just the
    // control character is taken, which leaves "[0m". DEL and U+0085 stay, because XML allows
    // them.
    const struct {
        std::string name;
        std::string read;
    } cases[] = {
        {"Chat\x1b[0m", "Chat[0m"},
        {"dropped\x01 file", "dropped file"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"not\xef\xbf\xbe a\xef\xbf\xbf character", "not a character"},
        {"caf\xe9 \xe2\x82 \xc0\xaf", "caf  "},
        {"lone \xed\xa0\x80surrogate", "lone surrogate"},
        {"tab\tline\nreturn\r del\x7f next\xc2\x85", "tab\tline\nreturn\r del\x7f next\xc2\x85"},
        {"Ünïcødé 日本 \xf0\x9f\x98\x80", "Ünïcødé 日本 \xf0\x9f\x98\x80"},
    };
    std::vector<ItemRecord> written;
    std::vector<ItemRecord> expected;
    for (const auto& c : cases) {
        // Each record gets a path of its own and the flag alternates, so a record that was lost,
        // doubled or swapped would show in the comparison.
        const auto path = "/apps/" + std::to_string(written.size());
        const bool masked = written.size() % 2 == 0;
        written.push_back({c.name, path, masked});
        expected.push_back({c.read, path, masked});
    }
    TempHome home;
    ASSERT_TRUE(WriteItemFile(written));
    const auto read = Read();
    ASSERT_EQ(read.kind, Kind::Read) << read.error;
    EXPECT_EQ(read.records, expected);
}

// A path names a file: changed, it would name another one, so a path that XML cannot hold is
// refused, and the writer writes nothing rather than a list that the reader would refuse.
TEST(ItemFile, PathsThatXmlCannotHoldAreRefused) {
    // A path that holds "&#1;" as plain text is fine, since its ampersand is escaped on writing. A
    // backslash is reported as a fault and yet can be written, as it is an ordinary character in
    // XML; it is on reading the path back that it would be lost.
    const struct {
        std::string path;
        PathFault fault;
    } cases[] = {
        {"/usr/share/applications/chat app.desktop", PathFault::None},
        {"/opt/Ünïcødé/日本\t\n\r\x7f\xc2\x85&#1;.desktop", PathFault::None},
        {"/apps/back\\slash.desktop", PathFault::Backslash},
        {"/apps/chat\x01.desktop", PathFault::NonXmlCharacter},
        {"/apps/\x1b[0mchat.desktop", PathFault::NonXmlCharacter},
        {std::string("/apps/nul\0.desktop", 18), PathFault::NonXmlCharacter},
        {"/apps/\xef\xbf\xbe.desktop", PathFault::NonXmlCharacter},
        {"/apps/caf\xe9.desktop", PathFault::NonXmlCharacter},
        {"/apps/\xed\xa0\x80.desktop", PathFault::NonXmlCharacter},
    };
    TempHome home;
    const std::vector<ItemRecord> before{{"Before", "/before", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(EscapeControls(c.path));
        EXPECT_EQ(FindPathFault(c.path), c.fault);
        ASSERT_TRUE(WriteItemFile(before));
        // The good record comes first, so a writer that checked paths while already writing would
        // have replaced the old list by the time it met the bad one.
        const auto written = WriteItemFile({{"Fine", "/fine", false}, {"Chat", c.path, false}});
        EXPECT_EQ(static_cast<bool>(written), c.fault != PathFault::NonXmlCharacter);
        if (written) {
            continue;
        }
        // The message must name the path in its escaped form, so that the person can tell which
        // item is meant and no control character reaches the screen.
        EXPECT_NE(written.error().detail.find(EscapeControls(c.path)), std::string::npos)
            << written.error().detail;
        const auto read = Read();
        EXPECT_EQ(read.kind, Kind::Read) << read.error;
        // A refused write leaves the earlier list as it was, still readable and complete.
        EXPECT_EQ(read.records, before);
    }
}

TEST(ItemFileLocation, FollowsXdgConfigHomeThenHome) {
    TempHome home;
    EXPECT_EQ(ItemFileLocation(), home.configHome() / "lunavel.xql");
    home.setEnv("XDG_CONFIG_HOME", "/somewhere/else");
    EXPECT_EQ(ItemFileLocation(), std::filesystem::path("/somewhere/else/lunavel.xql"));
    // A relative XDG_CONFIG_HOME is treated as if it were not set, so the location falls back to
    // the folder under HOME.
    home.setEnv("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(ItemFileLocation(), home.configHome() / "lunavel.xql");
    // The relative value is still set at this point. With HOME gone too, nothing names a folder,
    // and there is no location rather than a guess at one.
    home.setEnv("HOME", std::nullopt);
    EXPECT_EQ(ItemFileLocation(), std::nullopt);
}

TEST(ItemFile, WritesThenReadsTheSameRecords) {
    TempHome home;
    EXPECT_EQ(Read().kind, Kind::Missing);
    const std::vector<ItemRecord> records{{"A", "/a", true}, {"B & C", R"(/b\ c)", false}};
    ASSERT_TRUE(WriteItemFile(records)) << "folder ~/.config is created when missing";
    const auto read = Read();
    ASSERT_EQ(read.kind, Kind::Read) << read.error;
    EXPECT_EQ(read.records, records);
}

TEST(ItemFile, SecondWriteReplacesTheFirstWholeAndLeavesNoTemporaryFile) {
    TempHome home;
    ASSERT_TRUE(WriteItemFile({{"A", "/a", true}, {"B", "/b", false}, {"C", "/c", false}}));
    ASSERT_TRUE(WriteItemFile({{"D", "/d", false}}));
    const auto once = ReadFile(home.itemFile());
    // The same list written again must give the same bytes, as the version of the file is taken
    // from its contents.
    ASSERT_TRUE(WriteItemFile({{"D", "/d", false}}));
    EXPECT_EQ(ReadFile(home.itemFile()), once);
    EXPECT_EQ(Read().records, (std::vector<ItemRecord>{{"D", "/d", false}}));

    // An empty list is written as a document without items. It reads back as a success with no
    // records, which is not the same as a missing file.
    ASSERT_TRUE(WriteItemFile({}));
    const auto empty = Read();
    EXPECT_EQ(empty.kind, Kind::Read);
    EXPECT_TRUE(empty.records.empty());

    int files = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(home.configHome())) {
        ++files;
    }
    // A single entry in the folder means that no temporary file of the four saves was left beside
    // the list.
    EXPECT_EQ(files, 1);
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. The
// call follows symbolic links, so for a link it gives the mode of the file behind it.
mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The umask most sessions have, for the life of the object.
class CommonUmask {
public:
    // The call umask sets the new mask and returns the old one, which the destructor puts back.
    // The mask belongs to the whole process, so leaving it changed would reach the tests that run
    // later.
    CommonUmask() : saved_(::umask(022)) {}
    ~CommonUmask() { ::umask(saved_); }
    // A copy would put the old mask back a second time, perhaps while another object still relies
    // on 022.
    CommonUmask(const CommonUmask&) = delete;
    CommonUmask& operator=(const CommonUmask&) = delete;

private:
    mode_t saved_;
};

const std::vector<ItemRecord> kSaved{{"Saved", "/saved", true}};

TEST(ItemFile, ASaveKeepsTheModeAndCreatesPrivateFolders) {
    TempHome home;
    const CommonUmask umask;
    ASSERT_TRUE(WriteItemFile({}));
    // Under the umask 022, a folder and a file made with the usual modes would come out as 0755
    // and 0644. Getting 0700 and 0600 shows that the writer asks for the private modes itself.
    EXPECT_EQ(ModeOf(home.configHome()), 0700u);
    EXPECT_EQ(ModeOf(home.itemFile()), 0600u);

    // The mode 0444 has no write permission, and the save must succeed all the same and leave the
    // list read-only. Since 0600 is also what a new file gets, the other two modes are the ones
    // that show the mode is really kept.
    for (const mode_t mode : {0640u, 0444u, 0600u}) {
        ASSERT_EQ(::chmod(home.itemFile().c_str(), mode), 0);
        ASSERT_TRUE(WriteItemFile(kSaved));
        EXPECT_EQ(ModeOf(home.itemFile()), mode);
    }
    EXPECT_EQ(Read().records, kSaved);
}

TEST(ItemFile, ASaveReplacesWhatASymbolicLinkLeadsTo) {
    TempHome home;
    const CommonUmask umask;
    const auto dotfiles = home.home() / "dotfiles";
    WriteFile(dotfiles / "lunavel.xql", "<apps/>");
    // This mode differs from the 0600 of a new file, so the check further down can tell a kept
    // mode from a fresh one.
    ASSERT_EQ(::chmod((dotfiles / "lunavel.xql").c_str(), 0640), 0);
    std::filesystem::create_directories(home.configHome());
    // A chain: ~/.config/lunavel.xql -> ../dotfiles/link.xql -> lunavel.xql.
    std::filesystem::create_symlink("lunavel.xql", dotfiles / "link.xql");
    // A relative link is resolved from the folder that holds it, not from the working directory,
    // so each step of the chain starts from another folder than the last.
    std::filesystem::create_symlink("../dotfiles/link.xql", home.itemFile());

    ASSERT_TRUE(WriteItemFile(kSaved));
    // Both links must still be links with their old targets: a save that renamed its new file over
    // ~/.config/lunavel.xql would cut the list off from the file in dotfiles.
    EXPECT_EQ(std::filesystem::read_symlink(home.itemFile()), "../dotfiles/link.xql");
    EXPECT_EQ(std::filesystem::read_symlink(dotfiles / "link.xql"), "lunavel.xql");
    EXPECT_EQ(Parse(ReadFile(dotfiles / "lunavel.xql")).records, kSaved);
    EXPECT_EQ(ModeOf(dotfiles / "lunavel.xql"), 0640u);
    // Neither the folder of the link nor that of the real file may keep a temporary file.
    EXPECT_EQ(Names(dotfiles), (std::vector<std::string>{"link.xql", "lunavel.xql"}));
    EXPECT_EQ(Names(home.configHome()), std::vector<std::string>{"lunavel.xql"});

    // A link to a file not made yet: the file and its folders are created.
    const auto later = home.root() / "later" / "sub" / "lunavel.xql";
    std::filesystem::remove(home.itemFile());
    std::filesystem::create_symlink(later, home.itemFile());
    ASSERT_TRUE(WriteItemFile(kSaved));
    EXPECT_TRUE(std::filesystem::is_symlink(home.itemFile()));
    // A file and folders created through a link get the same private modes as those created in the
    // usual place.
    EXPECT_EQ(ModeOf(later), 0600u);
    EXPECT_EQ(ModeOf(later.parent_path()), 0700u);

    // Links that lead round in a circle are an error, not a save.
    std::filesystem::remove(home.itemFile());
    // The two links name each other: lunavel.xql leads to loop.xql, which leads back to
    // lunavel.xql. The writer must give up with an error instead of following them for ever.
    std::filesystem::create_symlink("loop.xql", home.itemFile());
    std::filesystem::create_symlink("lunavel.xql", home.configHome() / "loop.xql");
    const auto looping = WriteItemFile(kSaved);
    EXPECT_FALSE(looping);
    EXPECT_NE(looping.error().detail.find("symbolic links"), std::string::npos)
        << looping.error().detail;
}

TEST(ItemFile, ASaveRemovesWhatDeadWritersLeftBehind) {
    TempHome home;
    ASSERT_TRUE(WriteItemFile({}));
    const pid_t dead = ::fork();
    if (dead == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    const auto dir = home.configHome();
    // Both this version's names and those of versions that wrote them without the dot.
    const std::string stale = ".lunavel.xql.tmp-" + std::to_string(dead) + "-3";
    const std::string staleOlder = "lunavel.xql.tmp-" + std::to_string(dead) + "-4";
    const std::string live = ".lunavel.xql.tmp-" + std::to_string(::getpid()) + "-900";
    const std::string other = ".other.xql.tmp-" + std::to_string(dead) + "-0";
    for (const auto& name :
         {stale, staleOlder, live, std::string("lunavel.xql.tmp-notes"), other}) {
        WriteFile(dir / name, "<apps><app");
    }

    ASSERT_TRUE(WriteItemFile(kSaved));
    EXPECT_EQ(Names(dir),
              (std::vector<std::string>{live, other, "lunavel.xql", "lunavel.xql.tmp-notes"}));
}

TEST(ItemFile, WriteFailuresAreReportedNotHidden) {
    TempHome home;
    WriteFile(home.root() / "a-file", "not a folder");
    // The configuration folder would have to be a regular file here, so it can be neither created
    // nor written into, and the message must name the path that stands in the way.
    home.setEnv("XDG_CONFIG_HOME", (home.root() / "a-file").string());
    const auto inFile = WriteItemFile({{"A", "/a", false}});
    EXPECT_FALSE(inFile);
    EXPECT_NE(inFile.error().detail.find("a-file"), std::string::npos) << inFile.error().detail;

    home.setEnv("XDG_CONFIG_HOME", std::nullopt);
    // With neither variable set there is no place to write to, and the message names HOME as the
    // thing that is missing.
    home.setEnv("HOME", std::nullopt);
    const auto nowhere = WriteItemFile({{"A", "/a", false}});
    EXPECT_FALSE(nowhere);
    EXPECT_NE(nowhere.error().detail.find("HOME"), std::string::npos) << nowhere.error().detail;
}

TEST(ItemFile, ReadsEveryDocumentAsParseItemDocumentDoes) {
    // What is read from the file is what its text parses to, line ends and fault positions too.
    const std::string documents[] = {
        "<apps>\r\n<app\r\n appname=\"A &amp;\r\n B\"\tpath=\"/a&#10;b\" masked=\" "
        "True\"/>\r\n</apps>",
        "<?xml version=\"1.0\"?>\n<list><x><app\npath=\"/deep\"/></x><app appname=\"2\"/></list>",
        "<apps>\n<app\n appname=\"x\"\n path=\"/y\">\n</apps>",
        "<apps\n>\n<app path=\"/a\"\n\n/>\n<app path=\"/b\" <",
        "<apps>\n<app path=\"/a\xff\"/>\n</apps>",
    };
    TempHome home;
    for (const auto& text : documents) {
        WriteFile(home.itemFile(), text);
        const auto read = Read();
        const auto parsed = Parse(text);
        EXPECT_EQ(read.kind, parsed.kind) << text;
        EXPECT_EQ(read.records, parsed.records) << text;
        EXPECT_EQ(read.error, parsed.error) << text;
    }
    // The last document is still on disk after the loop. On its second line, 11 characters of
    // markup and the two of "/a" put the bad byte at column 14.
    EXPECT_NE(Read().error.find("line 2, column 14"), std::string::npos) << Read().error;
}

TEST(ItemFile, OutcomesOfReading) {
    TempHome home;
    WriteFile(home.itemFile(), "<apps><app path=\"/x\"></apps>");
    const auto malformed = Read();
    EXPECT_EQ(malformed.kind, Kind::Malformed);
    EXPECT_FALSE(malformed.error.empty());

    WriteFile(home.itemFile(), "<apps/>");
    const auto empty = Read();
    EXPECT_EQ(empty.kind, Kind::Read);
    EXPECT_TRUE(empty.records.empty());

    std::filesystem::remove(home.itemFile());
    // A folder under the name of the list is unreadable rather than missing: taken as missing, it
    // would look like a first start with no list yet.
    std::filesystem::create_directories(home.itemFile());
    const auto folder = Read();
    EXPECT_EQ(folder.kind, Kind::Unreadable);
    EXPECT_NE(folder.error.find("folder"), std::string::npos) << folder.error;
    std::filesystem::remove(home.itemFile());

    // Opening a FIFO for reading normally waits until someone opens it for writing, so a reader
    // that did not look at the kind of file first would hang here.
    ASSERT_EQ(::mkfifo(home.itemFile().c_str(), 0600), 0);
    EXPECT_EQ(Read().kind, Kind::Unreadable) << "a FIFO neither blocks nor reads as missing";
    std::filesystem::remove(home.itemFile());

    // Over the size limit: refused before it is read.
    {
        std::ofstream huge(home.itemFile(), std::ios::binary);
        // Seeking past the end and writing one byte gives a file of 65 MiB and one byte without
        // writing all of that. The block closes the stream, so the size is in place before the
        // read.
        huge.seekp(65 * 1024 * 1024);
        huge.put('x');
    }
    const auto tooLarge = Read();
    EXPECT_EQ(tooLarge.kind, Kind::Unreadable);
    EXPECT_NE(tooLarge.error.find("larger"), std::string::npos) << tooLarge.error;
}

// Files under /proc say they are empty: they are read whole all the same, and the limit holds.
TEST(ReadWholeFile, FilesThatSayTheyAreEmptyAreReadWholeWithinTheLimit) {
    const auto status = ReadWholeFile("/proc/self/status", 1 << 20);
    ASSERT_TRUE(status) << status.error().detail;
    EXPECT_EQ(status->rfind("Name:", 0), 0u) << *status;
    // This line stands near the end of the status file, so finding it shows that the read did not
    // stop early, although the file gives its size as 0.
    EXPECT_NE(status->find("voluntary_ctxt_switches:"), std::string::npos) << *status;

    // Past the first read's room: about a kilobyte for each of the process's many mappings.
    const auto mappings = ReadWholeFile("/proc/self/smaps", 1 << 22);
    ASSERT_TRUE(mappings) << mappings.error().detail;
    EXPECT_GT(mappings->size(), 4096u);
    EXPECT_NE(mappings->find("[stack]"), std::string::npos);
    // A line end as the last character shows that the text was not cut off in the middle of a
    // line.
    EXPECT_EQ(mappings->back(), '\n');

    // The stated size of 0 is within any limit, so the bound of 16 bytes has to be applied to what
    // is really read.
    const auto bounded = ReadWholeFile("/proc/self/status", 16);
    ASSERT_FALSE(bounded);
    EXPECT_NE(bounded.error().detail.find("larger than 16 bytes"), std::string::npos)
        << bounded.error().detail;
}

// A save asks first when another program changed the file since it was read: what the file holds
// counts, not when or how it was written.
TEST(ItemFile, AVersionChangesWithTheContentsWhateverTheDates) {
    const std::string list = SerializeItemDocument({{"A", "/apps/A.desktop", false}});
    const std::string sameLength = SerializeItemDocument({{"B", "/apps/B.desktop", false}});
    // Equal lengths are what make the case with the date put back meaningful: neither size nor
    // time can then tell the two lists apart, and just the contents can.
    ASSERT_EQ(list.size(), sameLength.size());
    using Change = std::function<void(const std::filesystem::path&)>;
    const struct {
        const char* what;
        // False starts the case without a file. A missing file has a version too, and it differs
        // from that of any list, so a file that appears counts as a change.
        bool presentWhenRead;
        Change change;
        bool changed;
    } cases[] = {
        {"untouched", true, [](const auto&) {}, false},
        {"written again with the same list", true,
         [&](const auto&) { ASSERT_TRUE(WriteItemDocument(list)); }, false},
        {"touched", true,
         [](const auto& file) {
             // The date moves forward by an hour while the bytes stay the same, which must not
             // count as a change.
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) +
                                                        std::chrono::hours(1));
         },
         false},
        {"another list of the same length, its date put back", true,
         [&](const auto& file) {
             const auto date = std::filesystem::last_write_time(file);
             WriteFile(file, sameLength);
             std::filesystem::last_write_time(file, date);
         },
         true},
        {"removed", true, [](const auto& file) { std::filesystem::remove(file); }, true},
        {"appeared", false, [&](const auto& file) { WriteFile(file, list); }, true},
        {"replaced by a folder", true,
         [](const auto& file) {
             std::filesystem::remove(file);
             std::filesystem::create_directory(file);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a home of its own, so a folder or a file left by one change cannot reach
        // the next.
        TempHome home;
        if (c.presentWhenRead) {
            WriteFile(home.itemFile(), list);
        }
        const ItemFileVersion read = ReadItemFile().version;

        c.change(home.itemFile());

        const auto now = CurrentItemFileVersion();
        // There is a version even when the file was removed or is a folder now. No value at all is
        // kept for the case that there is no location to look in.
        ASSERT_TRUE(now.has_value());
        EXPECT_EQ(*now != read, c.changed);
    }
}

// What a save keeps as the file's version must be what the next look finds, or every later save
// would ask.
TEST(ItemFile, TheVersionOfAWrittenDocumentIsTheVersionFoundAfterwards) {
    TempHome home;
    const std::string list = SerializeItemDocument({{"A", "/apps/A.desktop", true}});
    ASSERT_TRUE(WriteItemDocument(list));
    // The version computed from the text alone must equal the one found by looking at the disk,
    // and also the one that comes with a full read, since all three are compared with each other.
    EXPECT_TRUE(CurrentItemFileVersion() == ItemFileVersion::Of(list));
    EXPECT_TRUE(ReadItemFile().version == ItemFileVersion::Of(list));

    home.setEnv("HOME", std::nullopt);
    EXPECT_FALSE(CurrentItemFileVersion().has_value()) << "no location, nothing to compare";
}

} // namespace
} // namespace lunavel
