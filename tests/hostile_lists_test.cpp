// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile lists and entries, run through the real lnvlauncher: each bad item fails alone with a
// message of one line that names it, and the run goes on to the next.
#include "item_file.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// std::getline drops each line break and adds no empty line for the last one, so the size of the
// result is the number of lines printed. A raw line break leaking out of a name would raise that
// count.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// googletest builds a new fixture for each test, so each has its own home, and the marker file
// stays absent until an entry made by `Mark` has run.
class HostileList : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // An entry that records `name` when it starts.
    std::string Mark(const std::string& name) {
        const auto entry = apps() / (name + ".desktop");
        // The entry's command is the shared script with `name` as its argument, so the marker
        // tells which entries ran and in what order.
        WriteDesktopEntry(entry, (apps() / "mark").string() + " " + name);
        return entry.string();
    }

    void SetUp() override { WriteMarkerScript(apps() / "mark", marker()); }

    TempHome home_;
};

TEST_F(HostileList, EachBadItemFailsAloneAndTheRunGoesOn) {
    // The link's target is its own name in the same folder, so resolving it goes round until the
    // system gives up.
    std::filesystem::create_directory_symlink("loop", apps() / "loop");
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The launcher
    // has to look at the file's type before reading it, or the run would hang.
    ASSERT_EQ(::mkfifo((apps() / "fifo.desktop").c_str(), 0600), 0);
    WriteDesktopEntry(apps() / "looping.desktop", "true",
                      "Path=" + (apps() / "loop").string() + "\n");
    // 5000 characters exceed the Linux limits for a single name (255) and for a whole path (4096).
    WriteDesktopEntry(apps() / "long.desktop", "true", "Path=/" + std::string(5000, 'x') + "\n");
    WriteDesktopEntry(apps() / "tryexec.desktop", "true", "TryExec=bin/true\n");
    WriteDesktopEntry(apps() / "path.desktop", "true", "Path=tmp\n");
    // The desktop runs the last Exec of a group, and so does the launcher.
    WriteFile(apps() / "twice.desktop",
              "[Desktop Entry]\nType=Application\nName=twice\nExec=" + (apps() / "mark").string() +
                  " first-exec\nExec=" + (apps() / "mark").string() + " last-exec\n");
    // The paths try to forge output: markup, a line break followed by text like the launcher's
    // own, and the bytes C2 9B, which are the control character U+009B in UTF-8. The expected text
    // shows them escaped.
    const struct {
        std::string path; // as stored
        std::string says; // empty: it starts
    } items[] = {
        {"/lunavel/<img src=\"/dev/zero\"><h1>Fake</h1>.desktop",
         "<h1>Fake</h1>.desktop\" does not"},
        {(apps() / "looping.desktop").string(),
         "cannot be used: Too many levels of symbolic links"},
        {(apps() / "long.desktop").string(), "cannot be used: File name too long"},
        {"bin/true", "\"bin/true\" is not an absolute path"},
        {(apps() / "tryexec.desktop").string(),
         "names \"bin/true\", which is not an absolute path"},
        {(apps() / "path.desktop").string(), "names \"tmp\", which is not an absolute path"},
        {(apps() / "fifo.desktop").string(), "is not an application: it is not a regular file"},
        {apps().string(), "is not an application: it is a folder"},
        {"/lunavel/gone\n(hidden) 'fake' line\xc2\x9b"
         "2J.desktop",
         "gone\\n(hidden) 'fake' line\\u009b2J.desktop\" does not exist"},
        {(apps() / "twice.desktop").string(), ""},
    };
    std::vector<ItemRecord> records;
    std::vector<std::string> started;
    for (std::size_t i = 0; i < std::size(items); ++i) {
        // Even positions are stored as hidden and odd ones as plain, so bad items of both kinds
        // are met.
        records.push_back({"hostile", items[i].path, i % 2 == 0});
        const auto after = "after-" + std::to_string(i);
        // A good entry follows each item, so a run that stopped at a bad one would show up as
        // missing names.
        records.push_back({after, Mark(after), false});
        if (items[i].says.empty()) {
            // Stands before the "after" name because the item itself comes first in the list. With
            // ten items, of which one starts, eleven names are expected.
            started.push_back("last-exec");
        }
        started.push_back(after);
    }
    ASSERT_TRUE(WriteItemFile(records));

    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    // Items that fail do not change the exit status.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(NamesInStartOrder(marker(), started.size()), started);
    const auto messages = Lines(run.err);
    // Advances for failing items alone, so the messages must come in list order, one for each.
    std::size_t next = 0;
    for (const auto& item : items) {
        if (item.says.empty()) {
            continue;
        }
        ASSERT_LT(next, messages.size()) << item.says << "\n" << run.err;
        EXPECT_EQ(messages[next].rfind("lnvlauncher: Error: ", 0), 0u) << messages[next];
        EXPECT_NE(messages[next].find(item.says), std::string::npos)
            << messages[next] << "\nwanted: " << item.says;
        ++next;
    }
    // Nothing may be left over, which also shows that the line break in a path did not split its
    // message.
    EXPECT_EQ(messages.size(), next) << run.err;
}

// A valid entry comes first in each file and must still not start, so the file has to be rejected
// as a whole before anything is launched.
TEST_F(HostileList, AFileThatIsNotXmlInUtf8StartsNothing) {
    const auto mark = Mark("listed");
    // Byte E9 opens a three-byte sequence in UTF-8, but a quote follows. "&#117;" is a plain "u"
    // and passes, so the complaint is about "&#0;" alone. In the third file `<app path="` takes 11
    // columns and "/x" two more, which puts the reference at column 14.
    const struct {
        std::string text;
        std::string says;
    } files[] = {
        {"<apps><app path=\"" + mark + "\"/><app path=\"/opt/caf\xe9\"/></apps>",
         "the byte 0xE9 is not UTF-8 (line 1, column"},
        {"<apps><app path=\"" + mark + "\"/><app path=\"/bin/tr&#117;e&#0;.desktop\"/></apps>",
         "the character reference \"&#0;\" names a character not allowed in XML"},
        {"<apps>\n<app path=\"" + mark + "\"/>\n<app path=\"/x&#27;[2J\"/></apps>",
         "names a character not allowed in XML (line 3, column 14)"},
        {"<apps><app path=\"" + mark + "\x1b[2J\"/></apps>", "the character U+001B is not allowed"},
    };
    for (const auto& file : files) {
        WriteFile(home_.itemFile(), file.text);
        const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err.rfind("lnvlauncher: XML error: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(file.says), std::string::npos)
            << run.err << "\nwanted: " << file.says;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(marker())) << file.says;
    }
}

TEST_F(HostileList, ADryRunPrintsOneLinePerItem) {
    // The name holds a line break, quotes and the launcher's own "(hidden)" mark, so that
    // unescaped output would pass for another line or a hidden item.
    const auto tool = apps() / "tool\n'/bin/evil' (hidden)";
    WriteScript(tool, "exit 0");
    // The literal is split after \x9b because a hex escape takes in as many hex digits as follow,
    // and the "1" of "1m" would become part of it.
    WriteDesktopEntry(apps() / "escapes.desktop", (apps() / "mark").string() +
                                                      " \"line\\nbreak\" \x1b[2J \"\xc2\x9b"
                                                      "1m\"");
    ASSERT_TRUE(WriteItemFile({{"tool", tool.string(), false},
                               {"escapes", (apps() / "escapes.desktop").string(), true},
                               {"gone", "/lunavel/gone\nError: fake.desktop", false}}));
    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    // The forged "(hidden)" stays inside the quotes, whereas the real mark on the next line stands
    // outside them. Words with control characters take the $'...' form; the ordinary path there
    // has simple quotes.
    EXPECT_EQ(lines[0], "$'" + apps().string() + "/tool\\n\\'/bin/evil\\' (hidden)'");
    EXPECT_EQ(lines[1], "'" + (apps() / "mark").string() +
                            "' $'line\\nbreak' $'\\x1b[2J' $'\\u009b1m' (hidden)");
    EXPECT_EQ(lines[2], "Error: \"/lunavel/gone\\nError: fake.desktop\" does not exist; it may "
                        "have been moved or uninstalled.");
    // "escapes" would run the marker script if started, so the missing file shows that a dry run
    // launches nothing.
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

} // namespace
} // namespace lunavel
