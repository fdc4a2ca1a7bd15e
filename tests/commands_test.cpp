// SPDX-License-Identifier: GPL-3.0-or-later
// Commands that a person writes: how their line is read, the entry that keeps them, and their
// launch through that entry.
#include "command_entry.h"
#include "desktop_entry.h"
#include "support/fixtures.h"
#include "support/language.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Words = std::vector<std::string>;
using Fault = CommandLineFault;

unsigned ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777U;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        files.push_back(file.path());
    }
    std::ranges::sort(files);
    return files;
}

class Commands : public ::testing::Test {
protected:
    Commands() {
        WriteScript(bin_ / "tool", "exit 0");
        home_.setEnv("PATH", bin_.string());
    }

    std::filesystem::path commands() const {
        return home_.home() / ".local/share/lunavel/commands";
    }

    TempHome home_;
    const std::filesystem::path bin_ = home_.root() / "bin";
};

// The words are those of a desktop entry's Exec line, taken literally: no shell, no field codes,
// no variables.
TEST_F(Commands, ALineIsReadIntoWordsOrRefusedWithItsFault) {
    const auto tool = (bin_ / "tool").string();
    const struct {
        const char* line;
        std::optional<Fault> fault; // nothing: the line reads
        Words words;
    } cases[] = {
        {R"(tool "two words" 'single' $HOME;x %f \"q\")",
         std::nullopt,
         {"tool", "two words", "'single'", "$HOME;x", "%f", "\"q\""}},
        {R"(  "tool"  "a\"b\$c"  )", std::nullopt, {"tool", "a\"b$c"}},
        {"", Fault::Empty, {}},
        {" \t ", Fault::Empty, {}},
        {R"("" arg)", Fault::Empty, {"", "arg"}},
        {R"(tool "open)", Fault::UnclosedQuote, {}},
        {R"(tool "a\")", Fault::UnclosedQuote, {}},
        {"bin/tool", Fault::RelativeProgram, {"bin/tool"}},
        {"./tool x", Fault::RelativeProgram, {"./tool", "x"}},
        {"no-such-tool", Fault::ProgramNotFound, {"no-such-tool"}},
        {"sh -c 'echo hi'", Fault::ProgramNotFound, {"sh", "-c", "'echo", "hi'"}},
    };
    for (const auto& c : cases) {
        const auto read = ReadCommandLine(c.line);
        if (!c.fault) {
            ASSERT_TRUE(read) << c.line;
            EXPECT_EQ(*read, c.words) << c.line;
            continue;
        }
        ASSERT_FALSE(read) << c.line;
        EXPECT_EQ(read.error().kind, *c.fault) << c.line;
        // A refusal names the program it is about.
        EXPECT_EQ(read.error().detail, c.words.empty() ? "" : c.words.front()) << c.line;
    }
    const auto absolute = ReadCommandLine(tool + " x");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(*absolute, (Words{tool, "x"}));
}

// Whatever the words hold, the entry's launch gives them back one for one, and its name reads
// back as it was given.
TEST_F(Commands, TheEntryRunsExactlyItsWordsUnderItsName) {
    EXPECT_EQ(CommandEntryText("Sync", {"rsync", "-a", "my files/"}),
              "[Desktop Entry]\nType=Application\nName=Sync\n"
              "Exec=\"rsync\" \"-a\" \"my files/\"\n");
    const struct {
        const char* name;
        Words words;
    } cases[] = {
        {"Plain", {"tool"}},
        {" Spaced name ", {"tool", "a b", "  lead"}},
        {"Shell-like", {"tool", "$HOME", "a;b", "`x`", "|", ">out", "&&", "*"}},
        {"Field codes", {"tool", "%f", "%%", "100%", "%i%c%k"}},
        {"Quotes\\and\\slashes", {"tool", "\"", "\\", "\\\"", "'", "\\$"}},
        {"Two\nlines", {"tool", "line\nbreak", "tab\there", ""}},
        {"Name=trick\n[Other]\nExec=evil", {"tool", "\nExec=evil"}},
    };
    for (const auto& c : cases) {
        const auto entry = DesktopEntry::Parse(CommandEntryText(c.name, c.words));
        EXPECT_EQ(entry.string("Name"), c.name);
        EXPECT_EQ(entry.string("Type"), "Application");
        const auto split = SplitExecLine(entry.string("Exec"));
        ASSERT_TRUE(split) << c.name;
        const auto expanded = ExpandFieldCodes(*split, {c.name, "icon", "/entry"});
        ASSERT_TRUE(expanded) << c.name;
        EXPECT_EQ(*expanded, c.words) << c.name;
    }
}

// Each command gets a new file of the folder's own naming, whatever its name says; the folder is
// private and the item is known as a command by where it is.
TEST_F(Commands, EachCommandIsKeptInANewFileOfItsOwn) {
    const auto first = SaveCommand("../../autostart/evil", {"tool"}).value();
    const auto second = SaveCommand("../../autostart/evil", {"tool", "x"}).value();
    auto kept = std::vector{first, second};
    std::ranges::sort(kept);
    EXPECT_EQ(FilesIn(commands()), kept);
    EXPECT_NE(first, second);
    for (const auto& item : {first, second}) {
        EXPECT_EQ(item.parent_path(), commands());
        EXPECT_EQ(item.extension(), ".desktop");
        EXPECT_EQ(item.filename().string().find("evil"), std::string::npos) << item;
        EXPECT_EQ(ModeOf(item), 0600U);
        EXPECT_TRUE(IsCommandItem(item));
        EXPECT_TRUE(IsApplication(item));
    }
    EXPECT_EQ(ModeOf(commands()), 0700U);
    EXPECT_EQ(ReadFile(second), "[Desktop Entry]\nType=Application\nName=../../autostart/evil\n"
                                "Exec=\"tool\" \"x\"\n");
    EXPECT_FALSE(std::filesystem::exists(home_.home() / ".local/share/autostart"));

    WriteDesktopEntry(home_.root() / "apps/tool.desktop", "tool");
    EXPECT_FALSE(IsCommandItem(home_.root() / "apps/tool.desktop"));
    EXPECT_FALSE(IsCommandItem(commands() / "sub/x.desktop"));
    EXPECT_FALSE(IsCommandItem(commands() / "x.sh"));
}

TEST_F(Commands, ACommandThatCannotBeKeptSaysWhyAndLeavesNothing) {
    const ScopedTextLanguage english(TextLanguage::English);
    home_.setEnv("HOME", std::nullopt);
    EXPECT_EQ(SaveCommand("A", {"tool"}).error().detail,
              "There is no folder to keep the command in: neither XDG_DATA_HOME nor HOME is set.");

    const auto slashed = home_.root() / "data\\home";
    home_.setEnv("XDG_DATA_HOME", slashed.string());
    const auto refused = SaveCommand("A", {"tool"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().detail, "The command cannot be kept in \"" +
                                          (slashed / "lunavel/commands").string() +
                                          "\": Lunavel's list cannot hold that path.");
    EXPECT_FALSE(std::filesystem::exists(slashed));

    // Root may write anywhere: a file where a folder should be stops any writer.
    const auto aFile = home_.root() / "a file";
    WriteFile(aFile, "");
    home_.setEnv("XDG_DATA_HOME", aFile.string());
    const auto unwritable = SaveCommand("A", {"tool"});
    ASSERT_FALSE(unwritable);
    EXPECT_NE(unwritable.error().detail.find(aFile.string()), std::string::npos)
        << unwritable.error().detail;
    EXPECT_EQ(ReadFile(aFile), "");
}

// The launch of a command's entry hands the program each word as it was written.
TEST_F(Commands, ACommandLaunchesWithItsWordsLiterally) {
    const auto marker = home_.root() / "marker";
    WriteScript(bin_ / "record", "printf '[%s]\\n' \"$@\" > '" + marker.string() + "'");
    const auto line = ReadCommandLine(R"(record "two words" $HOME;rm%f "\$x" 'q' "")");
    ASSERT_TRUE(line);
    const auto saved = SaveCommand("Record", *line);
    ASSERT_TRUE(saved) << saved.error().detail;

    const LaunchResult launched = LaunchApplication(*saved, LaunchMode::Plain);
    ASSERT_TRUE(launched) << launched.error().detail;
    ASSERT_EQ(WaitForExit(*launched), 0);
    EXPECT_EQ(ReadFile(marker), "[two words]\n[$HOME;rm%f]\n[$x]\n['q']\n[]\n");
}

// A command's line, shown again to be edited, reads back as the words the command runs, and is
// quoted only where it must be.
TEST_F(Commands, ACommandsLineShownAgainReadsBackAsItsWords) {
    WriteScript(bin_ / "record", "exit 0");
    for (const std::string line : {R"(record)", R"(record "two words" $HOME;rm%f "\$x" 'q' "")",
                                   R"(record "a\"b" "back\\slash" "`tick`" "é" "tab	here")"}) {
        SCOPED_TRACE(line);
        const auto words = ReadCommandLine(line);
        ASSERT_TRUE(words);
        const auto saved = SaveCommand("Record", *words);
        ASSERT_TRUE(saved) << saved.error().detail;
        const auto kept = CommandWords(*saved);
        ASSERT_TRUE(kept) << kept.error().detail;
        EXPECT_EQ(*kept, *words);
        const auto shown = CommandLineText(*kept);
        const auto again = ReadCommandLine(shown);
        ASSERT_TRUE(again) << shown;
        EXPECT_EQ(*again, *words) << shown;
    }
    EXPECT_EQ(CommandLineText({"record", "two words", "--size=1", "50%", "", "$x"}),
              R"(record "two words" --size=1 50% "" "\$x")");
    EXPECT_FALSE(CommandWords(home_.root() / "gone.desktop"));
}

} // namespace
} // namespace lunavel
