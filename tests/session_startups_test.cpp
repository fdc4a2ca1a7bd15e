// SPDX-License-Identifier: GPL-3.0-or-later
// Which application an entry is, whether the session starts it itself, and the record of what the
// setup turned off.
#include "item_file.h"
#include "support/autostart_fixture.h"
#include "support/fixtures.h"
#include "system_services.h"
#include "takeover_record.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Checks how a path becomes an application ID, how that ID tells whether the session starts the
// item, and how turned-off entries are recorded and given back. The first two tests walk tables of
// paths in a temporary home, with the environment set before the calls because the answers depend
// on it. The record is tested as plain text first, then through a real turn-off and give-back on
// the fixture's files.
struct IdCase {
    std::filesystem::path item;
    std::optional<std::string> id;
};

TEST(ApplicationId, IsTheDesktopFileIdOrTheAutostartNameElseNothing) {
    TempHome home;
    const auto data = home.home() / ".local" / "share";
    // The system rows match only because these variables name folders under the temporary root.
    // There "applications/kde/chat.desktop" gives "kde-chat.desktop", while a path with ".." in it
    // gives no ID.
    home.setEnv("XDG_DATA_DIRS", (home.root() / "usr-share").string());
    home.setEnv("XDG_CONFIG_DIRS", (home.root() / "etc-xdg").string());
    const std::vector<IdCase> cases{
        {data / "applications" / "chat.desktop", "chat.desktop"},
        {home.root() / "usr-share" / "applications" / "kde" / "chat.desktop", "kde-chat.desktop"},
        {home.root() / "usr-share" / "applications" / ".." / "chat.desktop", std::nullopt},
        {data / "lunavel" / "autostart" / "chat.desktop", "chat.desktop"},
        {home.configHome() / "autostart" / "chat.desktop", "chat.desktop"},
        {home.root() / "etc-xdg" / "autostart" / "chat.desktop", "chat.desktop"},
        {home.root() / "elsewhere" / "chat.desktop", std::nullopt},
        {data / "applications" / "chat.AppImage", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(ApplicationId(c.item), c.id);
    }
}

// The launcher leaves to the session what the session starts itself at this login.
TEST(SessionStartups, AreTheItemsWhoseApplicationTheSessionStarts) {
    TempHome home;
    home.setEnv("XDG_DATA_DIRS", (home.root() / "usr-share").string());
    // Comes before the SessionStartups below, as its constructor writes the entries and sets the
    // current desktop.
    AutostartFixture desktop(home);
    const auto applications = home.root() / "usr-share" / "applications";
    // The test writes no files under applications, so those rows match by ID alone:
    // "gnome/clock.desktop" becomes "gnome-clock.desktop", which has an entry, while
    // "clock.desktop" has none. "lock.desktop" guards against matching the end of a name.
    const std::vector<std::pair<std::filesystem::path, bool>> cases{
        {desktop.userFolder() / "chat.desktop", true},
        {desktop.copiesFolder() / "chat.desktop", true},
        {applications / "chat.desktop", true},
        {desktop.systemFolder() / "backup.desktop", true},
        {applications / "gnome-clock.desktop", true},
        // The ID of a file in a subfolder joins the two names.
        {applications / "gnome" / "clock.desktop", true},
        {applications / "clock.desktop", false},
        {applications / "lock.desktop", false},
        // Hidden by a user's entry, turned off, for another desktop, TryExec missing.
        {desktop.systemFolder() / "updates.desktop", false},
        {applications / "indexer.desktop", false},
        {applications / "kde-panel.desktop", false},
        {applications / "gone.desktop", false},
        // A session component is started by the session.
        {applications / "keyring.desktop", true},
        {applications / "editor.desktop", false},
        {home.root() / "elsewhere" / "chat.desktop", false},
    };
    const SessionStartups session;
    for (const auto& [item, started] : cases) {
        SCOPED_TRACE(item);
        EXPECT_EQ(session.StartsItself(item), started);
    }
}

TEST(TakeoverRecord, ReadsBackWhatItWritesAndNeverANameOutsideItsFolder) {
    // A space and a line break inside names must survive a format that keeps one entry to a line.
    const TakeoverRecord record{true,
                                true,
                                {{TurnedOff::Deleted, "chat.desktop"},
                                 {TurnedOff::HiddenInPlace, "two words .desktop"},
                                 {TurnedOff::Masked, "line\nbreak.desktop"}}};
    EXPECT_EQ(ParseTakeoverRecord(TakeoverRecordText(record)), record);
    // A name with a slash, a bare ".desktop", a name without that ending and an unknown word are
    // each dropped, and reading goes on to "ok.desktop". "begun" sets the first flag alone.
    EXPECT_EQ(ParseTakeoverRecord("begun\ndeleted ../../.bashrc.desktop\nmasked a/b.desktop\n"
                                  "masked .desktop\nhidden .bashrc\nunknown x.desktop\n"
                                  "deleted ok.desktop\n"),
              (TakeoverRecord{true, false, {{TurnedOff::Deleted, "ok.desktop"}}}));
}

TEST(TakeoverRecord, GiveBackLeavesAnEntryWrittenAgainSinceAlone) {
    TempHome home;
    AutostartFixture desktop(home);
    ASSERT_TRUE(TurnOffStartupsOf(
        {desktop.userFolder() / "chat.desktop", desktop.systemFolder() / "backup.desktop"}));
    EXPECT_FALSE(std::filesystem::exists(desktop.userFolder() / "chat.desktop"));
    // The application writes an entry of its own again, with other words.
    const std::string own =
        "[Desktop Entry]\nType=Application\nExec=" + (desktop.bin() / "chat").string() +
        " --tray\n";
    WriteFile(desktop.userFolder() / "chat.desktop", own);
    ASSERT_TRUE(GiveBackToDesktop());
    // The new file must stay byte for byte; the recorded one ran chat with --minimized, not
    // --tray.
    EXPECT_EQ(ReadFile(desktop.userFolder() / "chat.desktop"), own);
    // A file of this name in the user's folder would take precedence over the system's entry, so
    // none may remain.
    EXPECT_FALSE(std::filesystem::exists(desktop.userFolder() / "backup.desktop"));
}

} // namespace
} // namespace lunavel
