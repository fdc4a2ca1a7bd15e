// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixtures.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <map>

namespace lunavel {
namespace {

using namespace lunavel::test;

// What a menu shows: applications for this desktop whose program is installed, each desktop file
// ID once, the user's own entry first, names in the person's locale.
TEST(InstalledApplications, AreWhatAMenuShows) {
    TempHome home;
    home.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    home.setEnv("LANG", "fr_FR.UTF-8");
    const auto own = home.home() / ".local/share/applications";
    const auto system = home.root() / "usr-share/applications";
    const struct {
        std::filesystem::path file;
        const char* exec;
        const char* extra;
    } entries[] = {
        {own / "editor.desktop", "true", "Name=Editor\nName[fr]=Éditeur\n"},
        {own / "kde/viewer.desktop", "true", "Name=Viewer\n"},
        {own / "secret.desktop", "true", "Name=Secret\nNoDisplay=true\n"},
        {own / "deleted.desktop", "true", "Name=Deleted\nHidden=true\n"},
        {own / "gone.desktop", "/nowhere/program", "Name=Gone\n"},
        {own / "untried.desktop", "true", "Name=Untried\nTryExec=/nowhere/program\n"},
        {own / "kde-only.desktop", "true", "Name=KDE only\nOnlyShowIn=KDE;\n"},
        {own / "not-gnome.desktop", "true", "Name=Not GNOME\nNotShowIn=GNOME;\n"},
        {own / "no-autostart.desktop", "true", "Name=Quiet\nX-GNOME-Autostart-enabled=false\n"},
        {system / "editor.desktop", "true", "Name=System editor\n"},
        {system / "clock.desktop", "true", "Name=Clock\n"},
    };
    for (const auto& entry : entries) {
        WriteDesktopEntry(entry.file, entry.exec, entry.extra);
    }
    WriteFile(own / "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://a.b/\n");
    WriteFile(own / "notes.txt", "not an entry");
    // What a removed package leaves behind, first in its folder: the walk goes on past it.
    std::filesystem::create_symlink(home.root() / "gone", own / "aaa-dangling.desktop");

    std::map<std::string, std::string> found;
    for (const InstalledApplication& application : InstalledApplications()) {
        found.emplace(application.entry.string(), application.name);
    }
    EXPECT_EQ(found, (std::map<std::string, std::string>{
                         {(own / "editor.desktop").string(), "Éditeur"},
                         {(own / "kde/viewer.desktop").string(), "Viewer"},
                         {(own / "no-autostart.desktop").string(), "Quiet"},
                         {(system / "clock.desktop").string(), "Clock"},
                     }));
}

} // namespace
} // namespace lunavel
