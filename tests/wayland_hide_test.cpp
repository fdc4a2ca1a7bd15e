// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden launches in real headless Wayland sessions: the real launcher and hider, a Wayland
// program (weston-terminal) and an X11 one under Xwayland, in KWin, sway and mutter.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/wayland_session.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <sstream>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Compositor = WaylandSession::Compositor;

// How --dry-run marks a hidden item that only X11 programs would be hidden as.
constexpr std::string_view kX11Only = "(hidden if it is an X11 program: ";
// weston-terminal's app_id, which its entries give as their window class.
constexpr const char* kTerminalAppId = "org.freedesktop.weston.wayland-terminal";

class WaylandHiding : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path pidFile(const std::string& name) const {
        return home_.root() / (name + ".pid");
    }

    // A terminal that records its pid, which stays its own through exec.
    ItemRecord Terminal(const std::string& name, bool hidden) {
        WriteScript(apps() / name,
                    "echo $$ > '" + pidFile(name).string() + "'\nexec /usr/bin/weston-terminal");
        WriteDesktopEntry(apps() / (name + ".desktop"), (apps() / name).string(),
                          std::string("StartupWMClass=") + kTerminalAppId + "\n");
        return {name, (apps() / (name + ".desktop")).string(), hidden};
    }

    // The test's X11 program, which records its window.
    ItemRecord X11Window(const std::string& name, bool hidden) {
        WriteDesktopEntry(apps() / (name + ".desktop"), std::string(LUNAVEL_TEST_WINDOW) + " \"" +
                                                            pidFile(name).string() + "\" 1 direct");
        return {name, (apps() / (name + ".desktop")).string(), hidden};
    }

    pid_t RecordedPid(const std::string& name) {
        EXPECT_TRUE(WaitForFile(pidFile(name))) << name;
        return std::atoi(ReadFile(pidFile(name)).c_str());
    }

    // The X11 window that the program recorded.
    std::string RecordedWindow(const std::string& name) {
        EXPECT_TRUE(WaitForFile(pidFile(name))) << name;
        std::istringstream words(ReadFile(pidFile(name)));
        std::string word;
        while (words >> word && word == "pid") {
            words >> word;
        }
        return word;
    }

    void RunLauncher(const WaylandSession& session, const std::vector<ItemRecord>& items) {
        ASSERT_TRUE(WriteItemFile(items));
        const auto run = session.run({LUNAVEL_LNVLAUNCHER});
        EXPECT_EQ(run.status, 0) << run.err;
    }

    // Whether the session's hider has ended, which it does a moment after the hidden windows.
    static bool HiderEnded(const WaylandSession& session) {
        return WaitUntil([&session] { return session.processesNamed("lnvlauncher-hid").empty(); });
    }

    // The window's ICCCM state as xprop reads it: "Normal" or "Iconic".
    static std::string X11State(const WaylandSession& session, const std::string& window) {
        const auto said = session.run({"/usr/bin/xprop", "-id", window, "WM_STATE"}).out;
        for (const char* state : {"Iconic", "Normal"}) {
            if (said.find(std::string("window state: ") + state) != std::string::npos) {
                return state;
            }
        }
        return said;
    }

    std::string DryRun(const WaylandSession& session) {
        return session.run({LUNAVEL_LNVLAUNCHER, "--dry-run"}).out;
    }

    TempHome home_;
};

#define SKIP_UNLESS_RUNNING(session)                                                               \
    if (!(session).unavailable().empty()) {                                                        \
        GTEST_SKIP() << (session).unavailable();                                                   \
    }

// Whether each window that KWin lists is minimised, by pid, as KWin tells the test's own program
// that it grants.
std::map<pid_t, bool> KWinMinimised(const WaylandSession& session) {
    std::map<pid_t, bool> minimised;
    std::istringstream lines(session.run({LUNAVEL_PLASMA_WINDOW_STATES}).out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        pid_t pid = 0;
        int state = 0;
        if (words >> pid >> state) {
            minimised[pid] = state == 1;
        }
    }
    return minimised;
}

// sway's IPC socket, which it opens after its Wayland one, so it may come a moment later; empty
// when it does not.
std::string SwayIpcSocket(const std::filesystem::path& runtime) {
    std::string socket;
    WaitUntil([&] {
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
            if (entry.path().filename().string().starts_with("sway-ipc.")) {
                socket = entry.path().string();
            }
        }
        return !socket.empty();
    });
    return socket;
}

TEST_F(WaylandHiding, KWinHidesWaylandAndX11ProgramsAndLeavesPlainOnes) {
    WaylandSession::Grant(home_, LUNAVEL_HIDER);
    WaylandSession::Grant(home_, LUNAVEL_PLASMA_WINDOW_STATES);
    const WaylandSession session(Compositor::KWin, home_);
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status, 0);

    RunLauncher(session, {Terminal("hidden", true), X11Window("hidden-x11", true),
                          Terminal("plain", false)});
    const pid_t hidden = RecordedPid("hidden");
    const pid_t plain = RecordedPid("plain");
    const auto window = RecordedWindow("hidden-x11");
    EXPECT_TRUE(WaitUntil([&] {
        const auto windows = KWinMinimised(session);
        return windows.contains(hidden) && windows.at(hidden) && windows.contains(plain);
    }));
    EXPECT_TRUE(WaitUntil([&] { return X11State(session, window) == "Iconic"; }));
    ASSERT_TRUE(HiderEnded(session));
    const auto windows = KWinMinimised(session);
    EXPECT_TRUE(windows.contains(hidden) && windows.at(hidden));
    EXPECT_TRUE(windows.contains(plain) && !windows.at(plain));
    EXPECT_EQ(X11State(session, window), "Iconic");
    EXPECT_NE(DryRun(session).find(" (hidden)"), std::string::npos);
}

TEST_F(WaylandHiding, KWinWithoutTheGrantSaysSo) {
    const WaylandSession session(Compositor::KWin, home_);
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status,
              static_cast<int>(HidingHere::NotGranted));
    ASSERT_TRUE(WriteItemFile({Terminal("hidden", true)}));
    EXPECT_NE(DryRun(session).find(std::string(kX11Only) +
                                   "KWin allows it only to an installed Lunavel)"),
              std::string::npos);
}

// sway lists its windows but does not minimise them: the program shows, and from then on the
// session is known as one that cannot hide.
TEST_F(WaylandHiding, SwayShowsTheProgramAndIsThenKnownNotToHide) {
    const WaylandSession session(Compositor::Sway, home_);
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status, 0) << "not tried yet";

    RunLauncher(session, {Terminal("hidden", true)});
    const pid_t hidden = RecordedPid("hidden");
    ASSERT_TRUE(HiderEnded(session));
    const std::string socket = SwayIpcSocket(home_.runtime());
    ASSERT_FALSE(socket.empty());
    const auto tree = session.run({"/usr/bin/swaymsg", "-s", socket, "-t", "get_tree"}).out;
    EXPECT_NE(tree.find("\"pid\": " + std::to_string(hidden)), std::string::npos) << tree;
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status,
              static_cast<int>(HidingHere::CompositorIgnores));
    EXPECT_NE(DryRun(session).find("(shown: the compositor does not minimise windows when asked)"),
              std::string::npos);
}

// sway tells of its windows by app_id: the item after a terminal that it waits for starts once
// the compositor lists the terminal's window, which that item then finds in sway's tree.
TEST_F(WaylandHiding, SwayTellsTheLauncherOfTheWindowItWaitsFor) {
    const WaylandSession session(Compositor::Sway, home_);
    SKIP_UNLESS_RUNNING(session);
    const std::string socket = SwayIpcSocket(home_.runtime());
    ASSERT_FALSE(socket.empty());
    const auto tree = home_.root() / "tree";
    const auto unfinished = home_.root() / "tree.part";
    // Moved into place whole: swaymsg writes the tree in pieces, and the test reads it once it is
    // there.
    WriteScript(apps() / "next", "/usr/bin/swaymsg -s '" + socket + "' -t get_tree > '" +
                                     unfinished.string() + "' && mv '" + unfinished.string() +
                                     "' '" + tree.string() + "'");
    auto waited = Terminal("waited", false);
    waited.waitForWindow = true;
    RunLauncher(session, {waited, {"next", (apps() / "next").string(), false}});
    const pid_t terminal = RecordedPid("waited");
    ASSERT_TRUE(WaitForFile(tree));
    const auto listed = ReadFile(tree);
    EXPECT_NE(listed.find("\"pid\": " + std::to_string(terminal)), std::string::npos) << listed;
    EXPECT_TRUE(HiderEnded(session));
}

// GNOME's compositor lets no program minimise another's Wayland windows; X11 ones are hidden.
TEST_F(WaylandHiding, MutterHidesX11ProgramsAndShowsWaylandOnes) {
    // No Wayland window is hidden: only the bound ends the hider's watch for the terminal.
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "3000");
    const WaylandSession session(Compositor::Mutter, home_);
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status,
              static_cast<int>(HidingHere::NoWayToMinimise));

    RunLauncher(session, {X11Window("hidden-x11", true), Terminal("hidden", true),
                          X11Window("plain-x11", false)});
    const auto hidden = RecordedWindow("hidden-x11");
    const auto plain = RecordedWindow("plain-x11");
    RecordedPid("hidden");
    EXPECT_TRUE(WaitUntil([&] { return X11State(session, hidden) == "Iconic"; }));
    ASSERT_TRUE(HiderEnded(session));
    EXPECT_EQ(X11State(session, hidden), "Iconic");
    EXPECT_EQ(X11State(session, plain), "Normal");
    EXPECT_NE(DryRun(session).find(std::string(kX11Only) +
                                   "the compositor lets no program minimise the windows of "
                                   "another)"),
              std::string::npos);
}

} // namespace
} // namespace lunavel
