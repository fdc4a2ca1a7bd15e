// SPDX-License-Identifier: GPL-3.0-or-later
// What decides whether launched programs get scopes of their own, and what the scopes are named.
#include "scopes.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The path must go on past "user@<uid>.service/" with exactly the uid asked for: for 1000, neither
// user@1001 nor user@10000 will do, though the latter begins with the same digits. A login
// session's scope lies outside the manager, and text that isn't in the form of a cgroup line
// counts as no.
TEST(ProgramScopes, OnlyBelowTheUsersOwnManager) {
    const struct {
        const char* cgroup;
        bool below;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
         "app-lnvlauncher@autostart.service\n",
         true},
        // A hybrid hierarchy: systemd's own v1 line, the unified one at the root.
        {"9:name=systemd:/user.slice/user-1000.slice/user@1000.service/app.slice/x.service\n"
         "4:memory:/user.slice\n0::/\n",
         true},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", false},
        {"0::/user.slice/user-1001.slice/user@1001.service/app.slice/x.service\n", false},
        {"0::/user.slice/user-1000.slice/user@10000.service/app.slice/x.service\n", false},
        // The manager's own group, not below it.
        {"1:name=systemd:/user.slice/user-1000.slice/user@1000.service\n", false},
        {"0::/system.slice/cron.service\n", false},
        {"0::/\n", false},
        {"", false},
        {"garbage user@1000.service/\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBelowUserManager(c.cgroup, 1000), c.below) << c.cgroup;
    }
}

// Dots, colons and underscores stay, while dashes, spaces, slashes and backslashes become \x and
// two hex digits. Escaping goes by byte, so "é", two bytes in UTF-8, gives \xc3\xa9. An empty ID
// leaves the two dashes side by side.
TEST(ProgramScopes, NamesEscapeTheIdAsSystemdDoes) {
    // Passed in rather than drawn, so that whole names can be compared.
    const std::string random = "0123456789abcdef";
    const struct {
        std::string id;
        std::string name;
    } cases[] = {
        {"org.gnome.Terminal", "app-lunavel-org.gnome.Terminal-0123456789abcdef.scope"},
        {"firefox-esr", "app-lunavel-firefox\\x2desr-0123456789abcdef.scope"},
        {"My App:2_x", "app-lunavel-My\\x20App:2_x-0123456789abcdef.scope"},
        {"été/\\", "app-lunavel-\\xc3\\xa9t\\xc3\\xa9\\x2f\\x5c-0123456789abcdef.scope"},
        {"", "app-lunavel--0123456789abcdef.scope"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScopeUnitName(c.id, random), c.name) << c.id;
    }
    // systemd takes no longer name; a long ID is cut between escapes, never inside one.
    const auto longName = ScopeUnitName(std::string(100, 'a') + std::string(100, '-'), random);
    // The prefix takes 12 characters and the suffix 23, which leaves 220 of 255 for the ID. The
    // 100 letters use 100 of them and the other 120 hold 30 escapes of four characters; a 31st
    // would make 259.
    EXPECT_EQ(
        longName, "app-lunavel-" + std::string(100, 'a') + [] {
            std::string escapes;
            for (int i = 0; i < 30; ++i) {
                escapes += "\\x2d";
            }
            return escapes;
        }() + "-0123456789abcdef.scope");
    EXPECT_LE(longName.size(), 255u);
}

// Below the applications directory the subdirectory is part of the ID, joined with a dash:
// kde/konsole.desktop gives kde-konsole. Elsewhere only the file name counts. The ending goes only
// when it is .desktop, so Tool.AppImage keeps its own.
TEST(ProgramScopes, TheIdIsTheDesktopFileIdElseTheFileName) {
    // Must come before the table, whose paths are built from this home.
    TempHome home;
    const auto applications = home.home() / ".local" / "share" / "applications";
    const struct {
        std::filesystem::path item;
        std::string id;
    } cases[] = {
        {applications / "org.example.Editor.desktop", "org.example.Editor"},
        {applications / "kde" / "konsole.desktop", "kde-konsole"},
        {home.configHome() / "autostart" / "tray.desktop", "tray"},
        {home.root() / "elsewhere" / "tool.desktop", "tool"},
        {"/opt/Tool.AppImage", "Tool.AppImage"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScopeId(c.item), c.id) << c.item;
    }
}

} // namespace
} // namespace lunavel
