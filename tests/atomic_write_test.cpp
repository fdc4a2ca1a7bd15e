// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_io.h"
#include "item_file.h"
#include "process_spawn.h"
#include "support/fixtures.h"
#include "support/next_login.h"
#include "support/writer_lists.h"
#include "system_services.h"

#include <atomic>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <thread>

extern char** environ;

namespace lunavel {
namespace {

using namespace lunavel::test;

// A writer killed at random moments while it saves, and a reader in parallel: every read sees
// one whole list, never a malformed or shortened one.
TEST(AtomicWrite, KilledWriterNeverLeavesAHalfWrittenList) {
    TempHome home;
    const auto oldList = WriterList(0);
    const auto newList = WriterList(1);
    ASSERT_TRUE(WriteItemFile(oldList));

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::atomic<int> bad{0};
    std::string badText;
    std::thread reader([&] {
        while (!stop) {
            const auto read = ReadItemFile().records;
            const bool whole = read && (*read == oldList || *read == newList);
            if (!whole && bad++ == 0) {
                badText = read ? "a list neither old nor new" : read.error().detail;
            }
            ++reads;
        }
    });

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delayMs(1, 40);
    char* argv[] = {const_cast<char*>(LUNAVEL_ITEM_FILE_WRITER), nullptr};
    for (int round = 0; round < 40; ++round) {
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(pid, SIGKILL);
        WaitForExit(pid);
    }
    stop = true;
    reader.join();

    EXPECT_EQ(bad.load(), 0) << badText;
    EXPECT_GT(reads.load(), 40);
    const auto last = ReadItemFile().records;
    ASSERT_TRUE(last) << last.error().detail;
    EXPECT_TRUE(*last == oldList || *last == newList);

    // A save that completes replaces what readers see; killed writers leave no copy behind for
    // good: the next save removes any.
    ASSERT_TRUE(WriteItemFile(newList));
    EXPECT_EQ(ReadItemFile().records.value(), newList);
    ASSERT_TRUE(WriteItemFile(oldList));
    EXPECT_EQ(ReadItemFile().records.value(), oldList);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(home.configHome())) {
        files.push_back(entry.path());
    }
    EXPECT_EQ(files, std::vector<std::filesystem::path>{home.itemFile()});
}

// A replace killed between writing its file and renaming it over the old one leaves that file
// under a name that starts with a dot: systemd's autostart generator, which takes every other
// file of an autostart folder for an entry, makes no unit of it. Once its writer is gone, the
// folder's sweep removes it.
TEST(AtomicWrite, AWriterKilledAtItsRenameLeavesNoEntryAndItsFileIsSweptAway) {
    if (!std::filesystem::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace is not installed; scripts/setup --tests installs it";
    }
    TempHome home;
    const auto autostart = home.configHome() / "autostart";
    WriteDesktopEntry(autostart / "tool.desktop", "/usr/bin/true");
    const auto before = GeneratedUnits(home.root() / "units-before");
    ASSERT_EQ(before.size(), 1u);

    const auto killed = RunProgram({"/usr/bin/strace", "-f", "-o", "/dev/null", "-e",
                                    "inject=rename:signal=SIGKILL", LUNAVEL_ITEM_FILE_WRITER,
                                    (autostart / "tool.desktop").string(),
                                    "[Desktop Entry]\nType=Application\nExec=/usr/bin/false\n"});
    ASSERT_NE(killed.status, 0) << killed.err;
    const auto left = Names(autostart);
    ASSERT_EQ(left.size(), 2u) << "the writer was killed before it wrote";
    EXPECT_TRUE(left[0].starts_with(".tool.desktop.tmp-")) << left[0];
    EXPECT_EQ(left[1], "tool.desktop");
    EXPECT_EQ(GeneratedUnits(home.root() / "units-after"), before);

    RemoveTemporariesOfDeadWriters(autostart);
    EXPECT_EQ(Names(autostart), std::vector<std::string>{"tool.desktop"});
}

} // namespace
} // namespace lunavel
