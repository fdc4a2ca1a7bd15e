#include "item_file.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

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

    EXPECT_EQ(NamesInStartOrder(marker, 3), (std::vector<std::string>{"one", "two", "three"}));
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
