#include "desktop_entry.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

using Words = std::vector<std::string>;

TEST(DesktopEntry, ReadsOnlyTheMainGroupFirstKeyWinning) {
    const auto entry = DesktopEntry::Parse("# comment\r\n"
                                           "[Desktop Entry]\r\n"
                                           "Type = Application\n"
                                           "Name=Text Editor\n"
                                           "Name[fr]=Éditeur\n"
                                           "Name=Second\n"
                                           "Comment=a\\sb\\nc\\\\d\\;e\n"
                                           "Hidden=true\n"
                                           "NoDisplay=maybe\n"
                                           "OnlyShowIn=GNOME;X\\;Y;\n"
                                           "[Desktop Action new]\n"
                                           "Exec=other\n");
    EXPECT_TRUE(entry.hasGroup());
    EXPECT_EQ(entry.string("Type"), "Application");
    EXPECT_EQ(entry.string("Name"), "Text Editor");
    EXPECT_EQ(entry.string("Name[fr]"), "Éditeur");
    EXPECT_EQ(entry.string("Comment"), "a b\nc\\d\\;e");
    EXPECT_EQ(entry.raw("Exec"), std::nullopt);
    EXPECT_TRUE(entry.boolean("Hidden", false));
    EXPECT_TRUE(entry.boolean("NoDisplay", true)) << "an invalid boolean keeps the fallback";
    EXPECT_EQ(entry.strings("OnlyShowIn"), (Words{"GNOME", "X;Y"}));
    EXPECT_FALSE(DesktopEntry::Parse("[Other]\nType=Application\n").hasGroup());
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
        EXPECT_EQ(split.error, "") << c.exec;
        EXPECT_EQ(split.words, c.words) << c.exec;
    }
    for (const char* invalid : {"", "   ", R"(prog "unterminated)", R"(a "b\")"}) {
        EXPECT_NE(SplitExecLine(invalid).error, "") << '"' << invalid << '"';
    }
}

TEST(ExecLine, ExpandsFieldCodes) {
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
        EXPECT_EQ(expanded.error, "");
        EXPECT_EQ(expanded.argv, c.argv);
    }
    EXPECT_EQ(ExpandFieldCodes({"ed", "%i"}, {}).argv, Words{"ed"}) << "no Icon, no --icon";
    for (const auto& invalid : {Words{"ed", "%z"}, Words{"ed", "50%"}, Words{"%U"}}) {
        EXPECT_NE(ExpandFieldCodes(invalid, context).error, "") << invalid.back();
    }
}

} // namespace
} // namespace lunavel
