// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_entry.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace lunavel {
namespace {

using Words = std::vector<std::string>;

// One text gathers the hard cases: CRLF and LF line ends, blanks around the equals sign, repeated
// keys, a foreign group, and the main group opened twice. Name is set to First and then to Text
// Editor, so the later one counts. Exec goes first, other, last: the middle one belongs to the
// action group and must not leak into the main one.
TEST(DesktopEntry, ReadsOnlyTheMainGroupLastKeyWinning) {
    const auto entry = DesktopEntry::Parse("# comment\r\n"
                                           "[Desktop Entry]\r\n"
                                           "Type = Application\n"
                                           "Name=First\n"
                                           "Name[fr]=Éditeur\n"
                                           "Name=Text Editor\n"
                                           "Exec=first\n"
                                           "Comment=a\\sb\\nc\\\\d\\;e\n"
                                           "Hidden=true\n"
                                           "NoDisplay=maybe\n"
                                           "OnlyShowIn=GNOME;X\\;Y;\n"
                                           "[Desktop Action new]\n"
                                           "Exec=other\n"
                                           "[Desktop Entry]\n"
                                           "Exec=last\n");
    EXPECT_TRUE(entry.hasGroup());
    EXPECT_EQ(entry.string("Type"), "Application");
    EXPECT_EQ(entry.string("Name"), "Text Editor");
    EXPECT_EQ(entry.string("Name[fr]"), "Éditeur");
    EXPECT_EQ(entry.string("Comment"), "a b\nc\\d\\;e");
    EXPECT_EQ(entry.raw("Exec"), "last") << "a repeated group adds to the first";
    // An absent key reads as nullopt, which keeps it apart from a key that is present with an
    // empty value.
    EXPECT_EQ(entry.raw("Path"), std::nullopt);
    // In a list, \; is a literal semicolon and a bare one ends an element, so GNOME;X\;Y; gives
    // two elements and the closing semicolon adds no empty third.
    EXPECT_EQ(entry.strings("OnlyShowIn"), (Words{"GNOME", "X;Y"}));
    EXPECT_FALSE(DesktopEntry::Parse("[Other]\nType=Application\n").hasGroup());
}

// The fallback stands in for an absent key alone. A value that is present but is neither true nor
// 1, blanks after it aside, reads as false even when the fallback is true: "True", "yes" and the
// empty value all show this.
TEST(DesktopEntry, ReadsBooleansAsGLibDoes) {
    const struct {
        const char* line; // nullptr: the key is absent
        bool fallback;
        bool value;
    } cases[] = {
        {"true", false, true},   {"1", false, true},      {"true \f\v", false, true},
        {"false", true, false},  {"0", true, false},      {"True", true, false},
        {"TRUE", false, false},  {"yes", true, false},    {"", true, false},
        {"true x", true, false}, {"10", true, false},     {"truer", false, false},
        {nullptr, true, true},   {nullptr, false, false},
    };
    for (const auto& c : cases) {
        // A null line leaves the bare group header, so the key is absent, while an empty line
        // still writes "Hidden=", a present key with an empty value.
        const std::string text =
            std::string("[Desktop Entry]\n") + (c.line ? std::string("Hidden=") + c.line : "");
        EXPECT_EQ(DesktopEntry::Parse(text).boolean("Hidden", c.fallback), c.value)
            << '"' << (c.line ? c.line : "(absent)") << "\" fallback " << c.fallback;
    }
}

// The Desktop Entry rules: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang, then the
// plain key; the encoding plays no part.
TEST(DesktopEntry, ReadsLocaleStringsByTheLocaleRules) {
    // There is deliberately no Name[sr]: sr_RS without its modifier must then fall through to the
    // plain key instead of borrowing a @latin name, while sr_ME@latin skips its missing country
    // forms and reaches Name[sr@latin].
    const auto entry = DesktopEntry::Parse("[Desktop Entry]\n"
                                           "Name=Editor\n"
                                           "Name[fr]=Éditeur\n"
                                           "Name[fr_CA]=Éditeur canadien\n"
                                           "Name[sr@latin]=Urednik\n"
                                           "Name[sr_RS@latin]=Urednik RS\n"
                                           "Name[de_DE]=\n");
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"fr_FR.UTF-8", "Éditeur"}, {"fr_CA.UTF-8", "Éditeur canadien"},
        {"fr", "Éditeur"},          {"sr_RS.UTF-8@latin", "Urednik RS"},
        {"sr_ME@latin", "Urednik"}, {"sr_RS", "Editor"},
        {"de_DE.UTF-8", ""}, // present, even if empty
        {"en_GB.UTF-8", "Editor"},  {"C", "Editor"},
        {"POSIX", "Editor"},        {"", "Editor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entry.localeString("Name", c.locale), c.name) << c.locale;
    }
    // The candidates run from most to least specific, and the encoding is cut from the middle of
    // the locale, so the modifier after it survives.
    EXPECT_EQ(LocaleKeySuffixes("sr_RS.UTF-8@latin"),
              (Words{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
}

TEST(DesktopEntry, LoadsOnlyARegularFileOfAnEntrysSize) {
    test::TempHome home;
    const auto folder = home.root();
    // The header ends with an open comment line, so padding added after it changes the file's size
    // and nothing that the parser reads.
    const std::string header = "[Desktop Entry]\nName=App\n#";
    // The padding brings the file to exactly the limit, which must still load; large.desktop is
    // one byte longer and must fail.
    const std::string atLimit = header + std::string(kMaxDesktopEntryBytes - header.size(), 'x');
    test::WriteFile(folder / "app.desktop", header);
    test::WriteFile(folder / "limit.desktop", atLimit);
    test::WriteFile(folder / "large.desktop", atLimit + 'x');
    std::filesystem::create_directory(folder / "folder.desktop");
    // Opening a FIFO that has no writer blocks a plain reader, so a loader that did not guard
    // against it would hang here instead of failing.
    ASSERT_EQ(::mkfifo((folder / "fifo.desktop").c_str(), 0600), 0);
    const struct {
        const char* file;
        std::optional<ReadFault> fault; // nothing: read
        const char* name;
    } cases[] = {
        {"app.desktop", std::nullopt, "App"},     {"limit.desktop", std::nullopt, "App"},
        {"large.desktop", ReadFault::Failed, ""}, {"folder.desktop", ReadFault::Failed, ""},
        {"fifo.desktop", ReadFault::Failed, ""},  {"missing.desktop", ReadFault::Missing, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto loaded = LoadDesktopEntry(folder / c.file);
        if (!c.fault) {
            ASSERT_TRUE(loaded) << loaded.error().detail;
            EXPECT_TRUE(loaded->hasGroup());
            EXPECT_EQ(loaded->string("Name"), c.name);
            continue;
        }
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error().kind, *c.fault);
        // A missing file is told by its kind alone, with an empty detail; every other failure in
        // the table must carry a text that explains it.
        EXPECT_EQ(loaded.error().detail.empty(), c.fault == ReadFault::Missing);
    }
}

// The rules that launching and the autostart evaluation share; TryExec is looked up last.
TEST(DesktopEntry, IsRunnableAsAnApplicationWithItsProgram) {
    // The relative path bin/installed is in the set on purpose: its row must fail for being
    // relative, not because the lookup found nothing.
    const std::set<std::string> installed{"installed", "/opt/installed", "bin/installed"};
    const ProgramExists lookUp = [&](const std::string& program) {
        return installed.contains(program);
    };
    // The rows append lines to this entry and rely on the last key winning: adding "Type=Link"
    // turns it into a link, and adding "Exec=" empties its command. The link row also has a
    // missing TryExec, which shows that the type is judged first.
    const std::string app = "[Desktop Entry]\nType=Application\nExec=app\n";
    const struct {
        const char* what;
        std::string text;
        // When false, an empty ProgramExists is passed, and TryExec is then not judged at all, not
        // even for being relative.
        bool lookUp;
        EntryFault fault;
    } cases[] = {
        {"an application", app, true, EntryFault::None},
        {"hidden, still runnable", app + "Hidden=true\n", true, EntryFault::None},
        {"another group only", "[Other]\nType=Application\nExec=app\n", true, EntryFault::NoGroup},
        {"no Type", "[Desktop Entry]\nExec=app\n", true, EntryFault::NotApplication},
        {"a link", app + "Type=Link\nTryExec=missing\n", true, EntryFault::NotApplication},
        {"no Exec", "[Desktop Entry]\nType=Application\n", true, EntryFault::NoExec},
        {"an empty Exec", app + "Exec=\n", true, EntryFault::NoExec},
        {"TryExec installed", app + "TryExec=installed\n", true, EntryFault::None},
        {"TryExec by absolute path", app + "TryExec=/opt/installed\n", true, EntryFault::None},
        {"TryExec missing", app + "TryExec=missing\n", true, EntryFault::ProgramMissing},
        {"TryExec relative", app + "TryExec=bin/installed\n", true, EntryFault::RelativeTryExec},
        {"an empty TryExec", app + "TryExec=\n", true, EntryFault::None},
        {"TryExec missing, not looked up", app + "TryExec=missing\n", false, EntryFault::None},
        {"TryExec relative, not looked up", app + "TryExec=bin/x\n", false, EntryFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = DesktopEntry::Parse(c.text);
        EXPECT_EQ(RunnableEntryFault(entry, c.lookUp ? lookUp : ProgramExists{}), c.fault);
        // The yes-or-no form must agree with the detailed one on every row.
        EXPECT_EQ(IsRunnableEntry(entry, c.lookUp ? lookUp : ProgramExists{}),
                  c.fault == EntryFault::None);
    }
}

TEST(ExecLine, SplitsByTheQuotingRules) {
    const struct {
        const char* exec;
        Words words;
    } cases[] = {
        {"firefox %u", {"firefox", "%u"}},
        {"  a \t b  ", {"a", "b"}},
        {R"("/opt/My App/run" --flag)", {"/opt/My App/run", "--flag"}},
        {R"(sh -c "echo \"hi\" \$HOME \`x\` \\ end")",
         {"sh", "-c", R"(echo "hi" $HOME `x` \ end)"}},
        {R"("a\zb")", {R"(a\zb)"}},
        {R"(--opt="a b"c)", {"--opt=a bc"}},
        {R"(a "" b)", {"a", "", "b"}},
        {"it's single 'quotes'", {"it's", "single", "'quotes'"}},
        {R"(my\ prog arg)", {"my prog", "arg"}},
        {"a;b|c>d$(e)", {"a;b|c>d$(e)"}},
    };
    for (const auto& c : cases) {
        const auto split = SplitExecLine(c.exec);
        ASSERT_TRUE(split) << c.exec;
        EXPECT_EQ(*split, c.words) << c.exec;
    }
    // A line without words is an error, not an empty list, so a caller that gets a result has a
    // program to run. In the last line the backslash escapes the second quote, which leaves the
    // first one open.
    for (const char* invalid : {"", "   ", R"(prog "unterminated)", R"(a "b\")"}) {
        const auto split = SplitExecLine(invalid);
        ASSERT_FALSE(split) << '"' << invalid << '"';
        EXPECT_NE(split.error().detail, "") << '"' << invalid << '"';
    }
}

// A file or URL code that is a whole word vanishes with its word, but inside a word it expands to
// nothing and the word stays, as in "--file=". A word that was empty from the start is kept, since
// it is a real argument.
TEST(ExecLine, ExpandsFieldCodes) {
    // The order is name, icon, entry path, which feed %c, %i and %k. The name holds a space to
    // show that expansion does not split words again: --name=%c stays one argument, whereas %i
    // becomes two.
    const FieldCodeContext context{"Text Editor", "accessories-text-editor", "/apps/ed.desktop"};
    const struct {
        Words words;
        Words argv;
    } cases[] = {
        {{"ed", "%f", "%F", "%u", "%U", "%d", "%D", "%n", "%N", "%v", "%m"}, {"ed"}},
        {{"ed", "%i", "x"}, {"ed", "--icon", "accessories-text-editor", "x"}},
        {{"ed", "--name=%c", "%k"}, {"ed", "--name=Text Editor", "/apps/ed.desktop"}},
        {{"ed", "100%%", "%%"}, {"ed", "100%", "%"}},
        {{"ed", "--file=%f"}, {"ed", "--file="}},
        {{"ed", ""}, {"ed", ""}},
    };
    for (const auto& c : cases) {
        const auto expanded = ExpandFieldCodes(c.words, context);
        ASSERT_TRUE(expanded) << expanded.error().detail;
        EXPECT_EQ(*expanded, c.argv);
    }
    EXPECT_EQ(ExpandFieldCodes({"ed", "%i"}, {}).value(), Words{"ed"}) << "no Icon, no --icon";
    // Three refusals: an unknown code, a lone percent sign at the end of a word, and a line whose
    // single word expands away, leaving no program to run.
    for (const auto& invalid : {Words{"ed", "%z"}, Words{"ed", "50%"}, Words{"%U"}}) {
        const auto expanded = ExpandFieldCodes(invalid, context);
        ASSERT_FALSE(expanded) << invalid.back();
        EXPECT_NE(expanded.error().detail, "") << invalid.back();
    }
}

} // namespace
} // namespace lunavel
