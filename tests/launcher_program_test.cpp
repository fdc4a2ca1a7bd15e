#include "item_file.h"
#include "support/fixtures.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The real lnvlauncher binary, end to end.
class LauncherProgram : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }

    TempHome home_;
};

TEST_F(LauncherProgram, StartsThreeEntriesInOrderAndQuits) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    std::vector<ItemRecord> records;
    for (const char* name : {"one", "two", "three"}) {
        const auto entry = apps() / "with space" / (std::string(name) + ".desktop");
        WriteDesktopEntry(entry, (apps() / "mark").string() + " " + name);
        auto stored = entry.string();
        stored.replace(stored.find(' '), 1, "\\ ");
        records.push_back({name, stored, false});
    }
    ASSERT_TRUE(WriteItemFile(records));

    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    std::vector<std::pair<long, std::string>> started;
    for (int attempt = 0; attempt < 1000 && started.size() < 3; ++attempt) {
        WaitForFile(marker);
        started.clear();
        std::istringstream in(ReadFile(marker));
        long pid = 0;
        std::string name;
        while (in >> pid >> name) {
            started.emplace_back(pid, name);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(started.begin(), started.end());
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].second, "one");
    EXPECT_EQ(started[1].second, "two");
    EXPECT_EQ(started[2].second, "three");
}

TEST_F(LauncherProgram, WithoutADisplayMessagesGoToStandardError) {
    const auto missing = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "lnvlauncher: Fichier 'lunavel.xql' non trouvé ! Veuillez (re)lancer "
                           "l'Assistant de configuration.\n");

    ASSERT_TRUE(WriteItemFile({{"gone", "/lunavel/gone.desktop", true}}));
    const auto failed = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(failed.status, 0);
    EXPECT_EQ(failed.err, "lnvlauncher: Error: \"/lunavel/gone.desktop\" does not exist; it may "
                          "have been moved or uninstalled.\n");
}

TEST_F(LauncherProgram, CommandLineOptions) {
    const auto version = RunProgram({LUNAVEL_LNVLAUNCHER, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lnvlauncher 1.0\n");

    const auto help = RunProgram({LUNAVEL_LNVLAUNCHER, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dry-run"), std::string::npos);

    const auto unknown = RunProgram({LUNAVEL_LNVLAUNCHER, "--bogus"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option"), std::string::npos);

    ASSERT_TRUE(WriteItemFile({{"sh", "/bin/sh", false}}));
    const auto dry = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, "'/bin/sh'\n");
}

} // namespace
} // namespace lunavel
