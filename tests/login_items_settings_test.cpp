// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fixtures.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// Each recording tool appends its name and arguments to the marker.
class LoginItemsSettings : public ::testing::Test {
protected:
    // With PATH reduced to this directory, tools installed on the machine cannot be found, only
    // those a test puts there. The scripts can rely on nothing but shell builtins such as echo and
    // kill.
    LoginItemsSettings() { home_.setEnv("PATH", bin().string()); }

    std::filesystem::path bin() const { return home_.root() / "bin"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    void Install(const std::string& tool) {
        // The arguments follow a space, so a tool started without any leaves a line that ends in a
        // space; the expected texts below keep it.
        WriteScript(bin() / tool, "echo \"" + tool + " $*\" >> '" + marker().string() + "'");
    }

    // What ran, once it has ended; the program started is the one reported, xdg-open as the
    // folder opener and every other as the desktop's tool.
    std::string Opened() {
        // Stays -1 if the callback is never called, which the checks below then report.
        pid_t started = -1;
        SettingsProgram what{};
        const auto opened = OpenLoginItemsSettings([&](pid_t tool, SettingsProgram program) {
            started = tool;
            what = program;
        });
        // These are EXPECT checks because the fatal ASSERT ones can only be used in functions that
        // return void. The early return takes their place, so that an invalid pid is never waited
        // for.
        EXPECT_TRUE(opened) << opened.error().detail;
        EXPECT_GT(started, 0);
        if (!opened || started <= 0) {
            return {};
        }
        // The marker is read only after the program has ended, when its line is sure to be
        // written.
        EXPECT_EQ(WaitForExit(started), 0);
        const auto ran = ReadFile(marker());
        // Compares two truths, so it fails both when xdg-open is reported as a desktop's tool and
        // when a desktop's tool is reported as the folder opener.
        EXPECT_EQ(what == SettingsProgram::FolderOpener, ran.starts_with("xdg-open ")) << ran;
        return ran;
    }

    // For cases that must fail before any start: a call of the callback fails the test by itself,
    // whatever status is returned.
    static Status OpenWithoutProgram() {
        return OpenLoginItemsSettings(
            [](pid_t, SettingsProgram) { ADD_FAILURE() << "nothing was to start"; });
    }

    TempHome home_;
};

// One desktop, the tools found on PATH, and the whole marker expected afterwards. As the marker is
// compared in full, a second program started by mistake would show as well.
struct DesktopCase {
    const char* desktop; // nullptr: unset
    std::vector<std::string> installed;
    std::string ran;
};

// The current desktop's own settings, never another desktop's: else the autostart folder.
TEST_F(LoginItemsSettings, OpensTheCurrentDesktopsOwnSettingsElseTheAutostartFolder) {
    // With every tool installed, only the name of the desktop can decide which one is opened.
    const std::vector<std::string> all{"gnome-session-properties", "gnome-tweaks",
                                       "systemsettings",           "systemsettings5",
                                       "xfce4-session-settings",   "lxqt-config-session",
                                       "mate-session-properties",  "cinnamon-session-properties",
                                       "lxsession-edit",           "xdg-open"};
    const std::string folder = "xdg-open " + (home_.configHome() / "autostart").string() + "\n";
    // The variable may hold several names separated by colons, and a later one is used when an
    // earlier one yields no tool: with "X-Cinnamon:XFCE" and no Cinnamon tool installed, the XFCE
    // tool opens. Within one desktop the tools have an order too, so systemsettings5 is taken only
    // where systemsettings is missing. The case of the name does not matter, as "xfce" shows.
    const std::vector<DesktopCase> cases{
        {"GNOME", all, "gnome-session-properties \n"},
        {"ubuntu:GNOME", all, "gnome-session-properties \n"},
        {"GNOME", {"gnome-tweaks", "xdg-open"}, "gnome-tweaks \n"},
        {"KDE", all, "systemsettings kcm_autostart\n"},
        {"KDE", {"systemsettings5", "gnome-session-properties"}, "systemsettings5 kcm_autostart\n"},
        {"XFCE", all, "xfce4-session-settings \n"},
        {"xfce", all, "xfce4-session-settings \n"},
        {"LXQt", all, "lxqt-config-session \n"},
        {"MATE", all, "mate-session-properties \n"},
        {"X-Cinnamon", all, "cinnamon-session-properties \n"},
        {"LXDE", all, "lxsession-edit \n"},
        {"X-Cinnamon:XFCE", {"xfce4-session-settings", "xdg-open"}, "xfce4-session-settings \n"},
        // Another desktop's tool is never taken for the current one's.
        {"LXQt", {"xfce4-session-settings", "xdg-open"}, folder},
        {"GNOME", {"xfce4-session-settings", "xdg-open"}, folder},
        {"Unity7", all, folder},
        {nullptr, all, folder},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.desktop != nullptr ? test.desktop : "(unset)");
        // Tools and marker of the previous case are removed, or a leftover tool could be chosen
        // and a leftover line would be compared.
        std::filesystem::remove_all(bin());
        std::filesystem::remove(marker());
        home_.setEnv("XDG_CURRENT_DESKTOP", test.desktop != nullptr
                                                ? std::optional<std::string>(test.desktop)
                                                : std::nullopt);
        for (const auto& tool : test.installed) {
            Install(tool);
        }
        EXPECT_EQ(Opened(), test.ran);
    }
}

// GNOME is current but only xdg-open is installed, so the search for a tool comes to nothing. The
// test does not create the folder, so finding it afterwards shows that the call did.
TEST_F(LoginItemsSettings, WithoutAToolOpensTheAutostartFolderAfterCreatingIt) {
    Install("xdg-open");
    home_.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    const auto folder = home_.configHome() / "autostart";
    EXPECT_EQ(Opened(), "xdg-open " + folder.string() + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    std::filesystem::remove(marker());
    // This directory does not exist either, so the missing parent has to be created along with the
    // autostart folder.
    const auto elsewhere = home_.root() / "my config";
    home_.setEnv("XDG_CONFIG_HOME", elsewhere.string());
    EXPECT_EQ(Opened(), "xdg-open " + (elsewhere / "autostart").string() + "\n");
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere / "autostart"));
}

TEST_F(LoginItemsSettings, AToolThatCannotRunGivesWayToTheNext) {
    // The file is executable but has neither a #! line nor a binary format, so it is found on PATH
    // like a real tool and then execve refuses it. Being found is thus not enough to end the
    // search.
    WriteFile(bin() / "gnome-session-properties", "not a program\n");
    std::filesystem::permissions(bin() / "gnome-session-properties",
                                 std::filesystem::perms::owner_all);
    Install("xdg-open");
    home_.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    EXPECT_EQ(Opened(), "xdg-open " + (home_.configHome() / "autostart").string() + "\n");
}

// The reason holds %1 where the path of the folder belongs, as the path is known only once the
// temporary home exists.
struct OpenerEnd {
    const char* body;   // of the xdg-open script
    const char* reason; // empty: the folder was shown
};

// xdg-open starts whenever it is installed; only the way it ends says whether the folder showed.
TEST_F(LoginItemsSettings, TheFolderOpenersEndSaysWhetherTheFolderShowed) {
    // The last script sends SIGTERM, signal 15, to its own shell, so it ends by a signal and has
    // no exit status to report.
    const std::vector<OpenerEnd> ends{
        {"exit 0", ""},
        {"exit 3", "xdg-open could not show the autostart folder \"%1\": it ended with status 3."},
        {"exit 4", "xdg-open could not show the autostart folder \"%1\": it ended with status 4."},
        {"kill -TERM $$",
         "xdg-open could not show the autostart folder \"%1\": it was stopped by signal 15."},
    };
    const auto folder = (home_.configHome() / "autostart").string();
    for (const auto& [body, reason] : ends) {
        SCOPED_TRACE(body);
        WriteScript(bin() / "xdg-open", body);
        pid_t opener = -1;
        ASSERT_TRUE(OpenLoginItemsSettings([&opener](pid_t started, SettingsProgram program) {
            // No other tool is installed here, so whatever the current desktop is, the choice
            // falls to the folder opener.
            EXPECT_EQ(program, SettingsProgram::FolderOpener);
            opener = started;
        }));
        int waitStatus = 0;
        // FolderOpenerOutcome takes the status as waitpid gives it, not an exit code: only the raw
        // value can tell "exit 3" from an end by a signal.
        ASSERT_EQ(::waitpid(opener, &waitStatus, 0), opener);
        const Status outcome = FolderOpenerOutcome(waitStatus);
        std::string expected = reason;
        // The empty reason has no %1 and stays empty, which is also what a successful outcome is
        // turned into for the comparison below.
        if (const auto at = expected.find("%1"); at != std::string::npos) {
            expected.replace(at, 2, folder);
        }
        EXPECT_EQ(outcome ? std::string() : outcome.error().detail, expected);
    }
}

// The failures are met in turn: first no program at all, then a folder that cannot be created,
// then no home to find it in.
TEST_F(LoginItemsSettings, SaysWhyNothingCouldBeOpened) {
    home_.setEnv("XDG_CURRENT_DESKTOP", "GNOME");
    const auto nothing = OpenWithoutProgram();
    ASSERT_FALSE(nothing);
    EXPECT_NE(nothing.error().detail.find("xdg-open"), std::string::npos) << nothing.error().detail;
    EXPECT_NE(nothing.error().detail.find((home_.configHome() / "autostart").string()),
              std::string::npos)
        << nothing.error().detail;
    // Without an opener the folder must not be created as a side effect. Its absence is also what
    // lets the next step put a plain file at that path.
    EXPECT_FALSE(std::filesystem::exists(home_.configHome() / "autostart"));

    // From here on an opener is available, so the failures that follow can only come from the
    // folder.
    Install("xdg-open");
    // A file where the folder should be: it cannot be created.
    WriteFile(home_.configHome() / "autostart", "");
    const auto blocked = OpenWithoutProgram();
    ASSERT_FALSE(blocked);
    EXPECT_NE(blocked.error().detail.find("cannot be created"), std::string::npos)
        << blocked.error().detail;

    home_.setEnv("HOME", std::nullopt);
    const auto homeless = OpenWithoutProgram();
    ASSERT_FALSE(homeless);
    EXPECT_NE(homeless.error().detail.find("HOME"), std::string::npos) << homeless.error().detail;
    // Covers the whole test: xdg-open was installed for the last two attempts and still never ran.
    EXPECT_FALSE(std::filesystem::exists(marker()));
}

} // namespace
} // namespace lunavel
