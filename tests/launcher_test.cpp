// SPDX-License-Identifier: GPL-3.0-or-later
#include "helper_programs.h"
#include "item_file.h"
#include "launcher_run.h"
#include "run_mark.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <thread>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Runs the launcher in-process, recording its messages instead of showing them.
class LauncherRun : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    // The started scripts append to this file, so a test reads it to learn what ran, and takes its
    // absence to mean that nothing was started.
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // The default program path names nothing that exists, so no item can be mistaken for the
    // launcher itself. Only the test of that refusal passes a real path.
    int Run(const std::filesystem::path& launcherProgram = "/nonexistent/lnvlauncher") {
        return RunLauncher(
            [this](const std::vector<std::string>& texts) {
                // Texts are appended and never cleared here, so a test that runs the launcher more
                // than once has to empty the list itself, or count on the earlier run having shown
                // nothing.
                messages_.insert(messages_.end(), texts.begin(), texts.end());
                ++shown_;
            },
            launcherProgram);
    }

    // A dry run, its lines gathered as they would print.
    static int DryRunLines(std::string& out, std::string& err) {
        // Both sinks append to the caller's strings, which therefore have to start empty. The
        // newline is added here, so each call of a sink ends exactly one line.
        return DryRun([&out](const std::string& line) { out += line + '\n'; },
                      [&err](const std::string& line) { err += line + '\n'; },
                      "/nonexistent/lnvlauncher");
    }

    std::vector<std::string> StartedInOrder(std::size_t expected) {
        return NamesInStartOrder(marker(), expected);
    }

    TempHome home_;
    std::vector<std::string> messages_;
    int shown_ = 0; // how many times messages were shown
};

// Beside the program in a build tree, among the helpers once installed, where modules come
// without the execute bits that a helper program needs.
TEST(Helpers, ProgramsMustBeExecutableModulesNeedNot) {
    TempHome home;
    const auto program = home.root() / "bin" / "lunavel";
    // The installed place is found relative to the directory of the program. The program file
    // itself is never created in this test: its path only serves to find its neighbours.
    const auto installed = program.parent_path() / LUNAVEL_HELPER_DIR_FROM_BIN;
    const struct {
        std::filesystem::path file;
        std::filesystem::perms mode;
        // The results expected from the two lookups: whether the file is found as a program, and
        // whether it is found as a module.
        bool program, module;
    } cases[] = {
        {program.parent_path() / "beside", std::filesystem::perms(0755), true, true},
        {program.parent_path() / "beside-unexecutable", std::filesystem::perms(0644), false, true},
        {installed / "installed", std::filesystem::perms(0755), true, true},
        {installed / "installed-unexecutable", std::filesystem::perms(0644), false, true},
        {home.root() / "elsewhere", std::filesystem::perms(0755), false, false},
    };
    // Files of earlier cases stay on disk, so every case has a file name of its own; a shared name
    // could be answered by the wrong file.
    for (const auto& place : cases) {
        SCOPED_TRACE(place.file);
        WriteFile(place.file, "#!/bin/sh\n");
        // The mode is set after writing, which makes it exact whatever the umask left on the new
        // file.
        std::filesystem::permissions(place.file, place.mode);
        const auto name = place.file.filename().string();
        EXPECT_EQ(FindHelperProgram(program, name.c_str()).has_value(), place.program);
        EXPECT_EQ(FindHelperModule(program, name.c_str()).has_value(), place.module);
    }
}

// The entries are created as third, first, second, and sorting by name would put fourth before
// second, so neither the order of creation nor the alphabet can pass for the order of the list.
TEST_F(LauncherRun, LaunchesEveryItemInFileOrder) {
    WriteMarkerScript(apps() / "mark", marker());
    for (const char* name : {"third", "first", "second"}) {
        // %U is the desktop entry code for a list of URLs. None is given here, so it has nothing
        // to stand for.
        WriteDesktopEntry(apps() / (std::string(name) + ".desktop"),
                          (apps() / "mark").string() + " " + name + " %U");
    }
    // Shell metacharacters in a stored path are plain characters of a file name.
    const std::string hostile = "My Tool; $(touch pwned) `touch pwned` | & > < 'q' \"dq\".AppImage";
    // The exec replaces the script's shell with the marker script, so the process that writes the
    // marker keeps the pid of the one started for the item.
    WriteScript(apps() / hostile, "exec '" + (apps() / "mark").string() + "' fourth");
    std::string stored = (apps() / hostile).string();
    // Puts a backslash before each space of the stored path and leaves the other special
    // characters bare. The insertion moves the space one place on, so the search resumes two
    // places later: in "My Tool" the space at 2 moves to 3, and the search goes on from 4.
    // Resuming any earlier would find the same space again and never end.
    for (auto space = stored.find(' '); space != std::string::npos;
         space = stored.find(' ', space + 2)) {
        stored.insert(space, "\\");
    }
    ASSERT_TRUE(WriteItemFile({{"first", (apps() / "first.desktop").string(), false},
                               {"second", (apps() / "second.desktop").string(), true},
                               {"third", (apps() / "third.desktop").string(), false},
                               {"fourth", stored, true}}));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{});
    EXPECT_EQ(StartedInOrder(4), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    // The substitutions in the name would create a relative file, so both the test's working
    // directory and the directory of the item are looked at.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(apps() / "pwned"));
}

// No item waits on a person: every item starts first, then what failed is shown once, each
// failure on a line of its own, in the list's order.
TEST_F(LauncherRun, FailuresAreShownTogetherOnceEveryItemHasStarted) {
    // The item that works stands between two that fail, so a launcher that stopped or showed a box
    // at the first failure would be noticed.
    WriteMarkerScript(apps() / "mark", marker());
    WriteDesktopEntry(apps() / "after.desktop", (apps() / "mark").string() + " after");
    const auto gone = apps() / "gone.desktop";
    const auto goneToo = apps() / "gone-too";
    ASSERT_TRUE(WriteItemFile({{"gone", gone.string(), false},
                               {"after", (apps() / "after.desktop").string(), false},
                               {"gone too", goneToo.string(), false}}));
    bool afterStartedBeforeShown = false;
    // Calls RunLauncher directly because the callback has to look at the marker at the moment the
    // messages are shown, which the recording callback of Run does not do.
    const int status = RunLauncher(
        [&](const std::vector<std::string>& texts) {
            messages_.insert(messages_.end(), texts.begin(), texts.end());
            ++shown_;
            // The started script writes in its own time, so this waits for it. The launcher is
            // held inside the callback meanwhile: had it put off the start until after the
            // messages, the wait would run out and give false.
            afterStartedBeforeShown = WaitForFile(marker());
        },
        "/nonexistent/lnvlauncher");
    // Items that fail to start do not make the run itself fail; the status stays 0.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(shown_, 1);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0], "Error: \"" + gone.string() +
                                "\" does not exist; it may have been moved or uninstalled.");
    EXPECT_NE(messages_[1].find(goneToo.string()), std::string::npos) << messages_[1];
    EXPECT_TRUE(afterStartedBeforeShown);
    EXPECT_EQ(StartedInOrder(1), std::vector<std::string>{"after"});
}

// Goes through a missing, a malformed, an empty and an unreadable item file. Status 1 goes with
// the file that is missing or cannot be read, while one that is read but is not well-formed gives
// a message and status 0.
TEST_F(LauncherRun, MessagesForTheItemFileOutcomes) {
    EXPECT_EQ(Run(), 1) << "no item file: nothing to do, and no process left behind";
    EXPECT_EQ(messages_, std::vector<std::string>{"File 'lunavel.xql' not found! Please run the "
                                                  "setup wizard (again)."});

    messages_.clear();
    // The app element is never closed, so the closing tag of apps does not match and the text is
    // not well-formed XML.
    WriteFile(home_.itemFile(), "<apps><app path='/bin/true'></apps>");
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(messages_.size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the message begins with this prefix. The next check asks for some detail after it,
    // without fixing the wording.
    EXPECT_EQ(messages_[0].rfind("XML error: ", 0), 0u) << messages_[0];
    EXPECT_GT(messages_[0].size(), std::string("XML error: ").size());

    messages_.clear();
    WriteFile(home_.itemFile(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<apps/>\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(messages_.empty());

    // A directory in place of the file exists but cannot be read as a file, which must not be
    // reported as a missing one. It fails for root too, where taking away permissions would not.
    std::filesystem::remove(home_.itemFile());
    std::filesystem::create_directories(home_.itemFile());
    EXPECT_EQ(Run(), 1);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].rfind("Error: cannot read " + home_.itemFile().string(), 0), 0u)
        << messages_[0];
}

TEST_F(LauncherRun, EmptyPathAndTheLauncherItselfAreRefused) {
    WriteMarkerScript(apps() / "fake-launcher", marker());
    WriteDesktopEntry(apps() / "self.desktop", (apps() / "fake-launcher").string());
    ASSERT_TRUE(
        WriteItemFile({{"empty", "", false}, {"self", (apps() / "self.desktop").string(), false}}));
    EXPECT_EQ(Run(apps() / "fake-launcher"), 0);
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_[0], "Error: The item has no path; add the application again.");
    EXPECT_NE(messages_[1].find("own launcher"), std::string::npos) << messages_[1];
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(LauncherRun, ItemsCarryTheMarkOfTheRunAndAMarkedLauncherOpensNothing) {
    // Writes the pid and then the mark found in the environment; what comes back from the marker
    // for this line is the mark alone.
    WriteScript(apps() / "mark", "echo \"$$ $LNVLAUNCHER_RUN\" >> '" + marker().string() + "'");
    ASSERT_TRUE(WriteItemFile({{"mark", (apps() / "mark").string(), false}}));
    EXPECT_EQ(Run(), 0);
    const auto marks = StartedInOrder(1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(IsLiveRunMark(marks.front())) << marks.front();

    // Without this, the line of the first run would still be there and the last check of the test
    // could not tell that the marked runs started nothing.
    std::filesystem::remove(marker());
    home_.setEnv(kLauncherRunVariable, marks.front());
    EXPECT_EQ(Run(), 1);
    // The list was not cleared after the first run, so this also holds that run to having shown no
    // message.
    EXPECT_EQ(messages_,
              std::vector<std::string>{std::string(kStartedByLauncherRunMessage.english)});
    std::string out;
    std::string err;
    EXPECT_EQ(DryRunLines(out, err), 0) << "a dry run starts nothing";
    EXPECT_EQ(out, "'" + (apps() / "mark").string() + "'\n");
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(LauncherRun, DryRunPrintsEachItemsCommandAndStartsNothing) {
    WriteMarkerScript(apps() / "mark", marker());
    // The entry mixes what is hard to print: a quoted space, two single quotes, which do not quote
    // in an Exec line, a field code with no file to stand for, and a word with a line end and an
    // escape character.
    WriteDesktopEntry(apps() / "a.desktop",
                      (apps() / "mark").string() + " \"two words\" '' %f \"it's\\nfake\x1b[2J\"",
                      "Path=/tmp\n");
    // Line ends and escape sequences, in a path or a word, are written out: one line per item.
    const auto hostile = apps() / "b\n'/bin/evil' (hidden)\xc2\x9b"
                                  "2J.desktop";
    // What holds up the run shows after what the item starts, or after why it cannot start.
    ASSERT_TRUE(WriteItemFile({{"a", (apps() / "a.desktop").string(), true, true, 5, true},
                               {"b", hostile.string(), false, true, 0, true}}));
    std::string out;
    std::string err;
    EXPECT_EQ(DryRunLines(out, err), 0);
    EXPECT_EQ(out, "'" + (apps() / "mark").string() +
                       "' 'two words' ''\\'''\\''' $'it\\'s\\nfake\\x1b[2J' (in '/tmp') (hidden) "
                       "(delay 5 s) (wait for its window)\n"
                       "Error: \"" +
                       apps().string() +
                       "/b\\n'/bin/evil' (hidden)\\u009b2J.desktop\" does not exist; it may "
                       "have been moved or uninstalled. (wait for its window)\n");
    // An item that cannot start is reported among the commands, in its place in the list, and not
    // on the error sink.
    EXPECT_EQ(err, "");
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

// Only the mark of a run of this boot, moments old, counts: any other value, or the mark of a run
// long past, never keeps a person's own start from opening the list.
TEST_F(LauncherRun, OnlyAFreshMarkOfThisBootKeepsALauncherFromOpeningTheList) {
    // A mark is an identifier of the boot, a slash and a number. Taking a real one apart lets each
    // case below spoil a single part of it.
    const std::string now = RunMarkNow();
    const std::string boot = now.substr(0, now.find('/'));
    const long since = std::stol(now.substr(now.find('/') + 1));
    const std::string otherBoot = std::string(boot.size(), '0') + "/" + std::to_string(since);
    // Older than the lifetime by a further 1000 units, so the time spent by the test cannot
    // matter.
    const std::string past = boot + "/" + std::to_string(since - kRunMarkLifetime.count() - 1000);
    // The live mark comes first because it ages while the other cases run. Four added zeros
    // multiply its number by 10000 and put it far in the future; the plus sign is one that
    // std::stol would accept, yet the mark must not count.
    const std::vector<std::pair<std::string, bool>> cases{
        {now, true},         {"1", false},          {"", false},
        {"0", false},        {otherBoot, false},    {past, false},
        {now + " ", false},  {now + "0000", false}, {boot + "/+" + std::to_string(since), false},
        {boot + "/", false},
    };
    WriteScript(apps() / "mark", "echo \"$$ started\" >> '" + marker().string() + "'");
    ASSERT_TRUE(WriteItemFile({{"mark", (apps() / "mark").string(), false}}));
    for (const auto& [mark, refused] : cases) {
        SCOPED_TRACE(mark);
        std::filesystem::remove(marker());
        messages_.clear();
        home_.setEnv(kLauncherRunVariable, mark);
        // The check of the mark and the launcher are both asked, so they cannot come to disagree
        // unnoticed.
        EXPECT_EQ(IsLiveRunMark(mark), refused);
        EXPECT_EQ(Run(), refused ? 1 : 0);
        EXPECT_EQ(messages_.size(), refused ? 1u : 0u);
        if (!refused) {
            EXPECT_EQ(StartedInOrder(1).size(), 1u);
        }
    }
}

} // namespace
} // namespace lunavel
