// SPDX-License-Identifier: GPL-3.0-or-later
// Hidden launches in real headless Wayland sessions: the real launcher and hider, a Wayland
// program (weston-terminal) and an X11 one under Xwayland, in KWin, sway, mutter and GNOME Shell
// with Lunavel's extension.
#include "file_io.h"
#include "item_file.h"
#include "support/fixtures.h"
#include "support/wayland_session.h"
#include "system_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Compositor = WaylandSession::Compositor;

// How --dry-run marks a hidden item that only X11 programs would be hidden as.
constexpr std::string_view kX11Only = "(hidden if it is an X11 program: ";
// weston-terminal's app_id, which its entries give as their window class.
constexpr const char* kTerminalAppId = "org.freedesktop.weston.wayland-terminal";
// The form of Lunavel's extension that GNOME Shell 43 loads, as this build makes it for its tests:
// it trusts this build's launcher and hider.
// Lunavel's extension and the tests' eyes, each in both forms: the shell loads the one that its
// version lists.
const std::vector<std::string> kHidingExtensionUuids{"lunavel-hider@lunavel.example.org",
                                                     "lunavel-hider-legacy@lunavel.example.org"};
const std::vector<std::string> kEyesUuids{"lunavel-test-eyes@lunavel.example.org",
                                          "lunavel-test-eyes-legacy@lunavel.example.org"};

// The forms of the extension as this build's tests install it, trusting this build's programs,
// or as the package installs it, trusting the installed ones.
std::vector<std::filesystem::path> HidingExtensionForms(bool asPackaged = false) {
    std::vector<std::filesystem::path> forms;
    for (const auto& uuid : kHidingExtensionUuids) {
        forms.push_back(std::filesystem::path(asPackaged ? LUNAVEL_GNOME_PACKAGED_EXTENSIONS
                                                         : LUNAVEL_GNOME_EXTENSIONS) /
                        uuid);
    }
    return forms;
}

// A GVariant list of those UUIDs, as gsettings takes it.
std::string UuidList(const std::vector<std::vector<std::string>>& groups) {
    std::string list;
    for (const auto& group : groups) {
        for (const auto& uuid : group) {
            list += (list.empty() ? "'" : ", '") + uuid + "'";
        }
    }
    return "[" + list + "]";
}
constexpr const char* kWindowHider = "org.example.Lunavel.WindowHider";

class WaylandHiding : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path pidFile(const std::string& name) const {
        return home_.root() / (name + ".pid");
    }

    // A terminal that records its pid, which stays its own through exec, and the moment it
    // started. Its entry gives the terminal's app_id as its window class, unless it is told to
    // name none, as most entries do: then only its pid ties its window to it.
    ItemRecord Terminal(const std::string& name, bool hidden, bool namesItsWindows = true) {
        WriteScript(apps() / name, "echo $$ > '" + pidFile(name).string() + "'\n" +
                                       RecordUptime(name) + "\nexec /usr/bin/weston-terminal");
        WriteDesktopEntry(apps() / (name + ".desktop"), (apps() / name).string(),
                          namesItsWindows ? std::string("StartupWMClass=") + kTerminalAppId + "\n"
                                          : std::string());
        return {name, (apps() / (name + ".desktop")).string(), hidden};
    }

    // An Xt program (xlogo), which records its pid, that stays its own through exec.
    ItemRecord XtProgram(const std::string& name, bool hidden) {
        WriteScript(apps() / name,
                    "echo $$ > '" + pidFile(name).string() + "'\nexec /usr/bin/xlogo");
        WriteDesktopEntry(apps() / (name + ".desktop"), (apps() / name).string());
        return {name, (apps() / (name + ".desktop")).string(), hidden};
    }

    // A line of shell that records the system's uptime, a clock that the programs of every
    // session share, under that name.
    std::string RecordUptime(const std::string& name) const {
        return "read uptime idle < /proc/uptime && echo $uptime > '" + uptimeFile(name).string() +
               "'";
    }
    std::filesystem::path uptimeFile(const std::string& name) const {
        return home_.root() / (name + ".uptime");
    }
    double RecordedUptime(const std::string& name) {
        EXPECT_TRUE(WaitForFile(uptimeFile(name))) << name;
        return std::atof(ReadFile(uptimeFile(name)).c_str());
    }

    // The test's X11 program, which records its window; `how` as test_window takes it.
    ItemRecord X11Window(const std::string& name, bool hidden, const std::string& how = "direct") {
        WriteDesktopEntry(apps() / (name + ".desktop"), std::string(LUNAVEL_TEST_WINDOW) + " \"" +
                                                            pidFile(name).string() + "\" 1 " + how);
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

// sway keeps the windows of its scratchpad on this workspace, which no output shows.
constexpr const char* kScratchpad = "__i3_scratch";

void AddSwayWindows(const QJsonObject& node, std::string workspace,
                    std::map<pid_t, std::string>& windows) {
    if (node["type"].toString() == "workspace") {
        workspace = node["name"].toString().toStdString();
    }
    if (node.contains("pid")) {
        windows[node["pid"].toInt()] = workspace;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const auto& child : node[children].toArray()) {
            AddSwayWindows(child.toObject(), workspace, windows);
        }
    }
}

// The workspace of each window, by its pid, in sway's own tree.
std::map<pid_t, std::string> SwayWorkspaces(const WaylandSession& session,
                                            const std::string& socket) {
    const auto tree = session.run({"/usr/bin/swaymsg", "-s", socket, "-t", "get_tree"}).out;
    std::map<pid_t, std::string> windows;
    AddSwayWindows(QJsonDocument::fromJson(QByteArray::fromStdString(tree)).object(), {}, windows);
    return windows;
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

// A socket that the test listens on and never answers.
UniqueFd ListenOn(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    EXPECT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(socket.get(), 8), 0);
    return socket;
}

// sway has no minimised state: a hidden program's window goes to its scratchpad, found by the
// program's pid, and a plain one stays on the workspace. What an earlier run remembered of sway
// ignoring requests to minimise does not count, nor does a SWAYSOCK that names another program's
// socket (one left from another session).
TEST_F(WaylandHiding, SwayMovesAHiddenWindowToTheScratchpadAndLeavesAPlainOne) {
    WriteFile(home_.home() / ".local/state/lunavel/compositors-that-ignore-minimise",
              "/usr/bin/sway\n");
    const auto elsewhere = home_.runtime() / "another-session.sock";
    const auto listening = ListenOn(elsewhere);
    home_.setEnv("SWAYSOCK", elsewhere.string());
    const WaylandSession session(Compositor::Sway, home_);
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status, 0);

    RunLauncher(session, {Terminal("hidden", true, false), Terminal("plain", false, false),
                          XtProgram("hidden-x11", true)});
    const pid_t hidden = RecordedPid("hidden");
    const pid_t plain = RecordedPid("plain");
    const pid_t hiddenX11 = RecordedPid("hidden-x11");
    const std::string socket = SwayIpcSocket(home_.runtime());
    ASSERT_FALSE(socket.empty());
    EXPECT_TRUE(WaitUntil([&] {
        auto windows = SwayWorkspaces(session, socket);
        return windows[hidden] == kScratchpad && windows[hiddenX11] == kScratchpad &&
               windows.contains(plain);
    }));
    ASSERT_TRUE(HiderEnded(session));
    auto windows = SwayWorkspaces(session, socket);
    EXPECT_EQ(windows[hidden], kScratchpad);
    EXPECT_EQ(windows[hiddenX11], kScratchpad) << "an X11 program under sway's Xwayland";
    EXPECT_EQ(windows[plain], "1");
    EXPECT_EQ(session.run({LUNAVEL_HIDER, "--probe"}).status, 0);
    EXPECT_NE(DryRun(session).find(" (hidden)"), std::string::npos);
}

// sway tells the pid of each window: the item after a terminal that it waits for, whose entry
// names no window class, starts once the terminal's window is there, which that item finds in
// sway's tree, and not when the wait's bound runs out.
TEST_F(WaylandHiding, SwayTellsTheLauncherOfTheWindowItWaitsFor) {
    const WaylandSession session(Compositor::Sway, home_);
    SKIP_UNLESS_RUNNING(session);
    const std::string socket = SwayIpcSocket(home_.runtime());
    ASSERT_FALSE(socket.empty());
    const auto tree = home_.root() / "tree";
    const auto unfinished = home_.root() / "tree.part";
    // Moved into place whole: swaymsg writes the tree in pieces, and the test reads it once it is
    // there.
    WriteScript(apps() / "next", RecordUptime("next") + "\n/usr/bin/swaymsg -s '" + socket +
                                     "' -t get_tree > '" + unfinished.string() + "' && mv '" +
                                     unfinished.string() + "' '" + tree.string() + "'");
    auto waited = Terminal("waited", false, false);
    waited.waitForWindow = true;
    RunLauncher(session, {waited, {"next", (apps() / "next").string(), false}});
    const pid_t terminal = RecordedPid("waited");
    ASSERT_TRUE(WaitForFile(tree));
    const auto listed = ReadFile(tree);
    EXPECT_NE(listed.find("\"pid\": " + std::to_string(terminal)), std::string::npos) << listed;
    // A wait that missed the window would hold the next item for the whole bound.
    const double held = RecordedUptime("next") - RecordedUptime("waited");
    EXPECT_LT(held, std::chrono::duration<double>(kFirstWindowWait).count() / 2);
    EXPECT_TRUE(HiderEnded(session));
}

// A window that its program shows again while the hider watches goes back to the scratchpad. The
// program here shows it through sway's IPC, which it finds, as the hider does, by SWAYSOCK: sway
// makes its socket there when the variable names one, and gives it to its own programs.
TEST_F(WaylandHiding, SwayPutsBackAWindowThatItsProgramShowsAgain) {
    home_.setEnv("SWAYSOCK", (home_.runtime() / "sway-ipc.lunavel.sock").string());
    const WaylandSession session(Compositor::Sway, home_);
    SKIP_UNLESS_RUNNING(session);
    const auto shown = home_.root() / "shown";
    // Shown as soon as sway has put it in the scratchpad: before that the command finds no
    // window of the scratchpad.
    WriteScript(apps() / "shows-again",
                "/usr/bin/weston-terminal &\necho $! > '" + pidFile("shows-again").string() +
                    "'\nuntil /usr/bin/swaymsg \"[pid=$!] scratchpad show\" > /dev/null 2>&1; do "
                    "sleep 0.05; done\necho shown > '" +
                    shown.string() + "'\nwait");
    WriteDesktopEntry(apps() / "shows-again.desktop", (apps() / "shows-again").string());
    RunLauncher(session, {{"shows-again", (apps() / "shows-again.desktop").string(), true}});
    const pid_t terminal = RecordedPid("shows-again");
    ASSERT_TRUE(WaitForFile(shown));
    const std::string socket = SwayIpcSocket(home_.runtime());
    EXPECT_TRUE(
        WaitUntil([&] { return SwayWorkspaces(session, socket)[terminal] == kScratchpad; }));
    ASSERT_TRUE(HiderEnded(session));
    EXPECT_EQ(SwayWorkspaces(session, socket)[terminal], kScratchpad);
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

// --- GNOME Shell, through Lunavel's extension ---------------------------------------------------

// A window as the tests' own extension sees it in GNOME Shell, apart from the extension under test.
struct ShellWindow {
    pid_t pid = 0;
    bool minimised = false;
    bool mapped = false; // ever, by the window manager: drawn on the screen at least once
    std::string title;
};

// What GNOME Shell's Eval gives for the code, as JSON: a string keeps its quotes.
std::string Eval(const WaylandSession& session, const std::string& code) {
    const auto said = session.run({"/usr/bin/gdbus", "call", "--session", "--dest",
                                   "org.gnome.Shell", "--object-path", "/org/gnome/Shell",
                                   "--method", "org.gnome.Shell.Eval", code});
    // (true, 'JSON')
    const auto start = said.out.find("(true, '");
    const auto end = said.out.rfind("')");
    return start == std::string::npos || end == std::string::npos || end < start + 8
               ? std::string()
               : said.out.substr(start + 8, end - start - 8);
}

std::vector<ShellWindow> ShellWindows(const WaylandSession& session) {
    // "pid|minimised|mapped|title;..."
    const auto said = Eval(session, "lunavelTestEyes.windows()");
    std::vector<ShellWindow> windows;
    if (said.size() < 2) {
        return windows;
    }
    std::istringstream entries(said.substr(1, said.size() - 2));
    for (std::string entry; std::getline(entries, entry, ';');) {
        std::istringstream fields(entry);
        std::string pid, minimised, mapped, title;
        if (std::getline(fields, pid, '|') && std::getline(fields, minimised, '|') &&
            std::getline(fields, mapped, '|') && std::getline(fields, title)) {
            windows.push_back({std::atoi(pid.c_str()), minimised == "1", mapped == "1", title});
        }
    }
    return windows;
}

std::optional<ShellWindow> ShellWindowOf(const WaylandSession& session, pid_t pid) {
    for (const auto& window : ShellWindows(session)) {
        if (window.pid == pid) {
            return window;
        }
    }
    return std::nullopt;
}

std::optional<ShellWindow> ShellWindowNamed(const WaylandSession& session,
                                            const std::string& title) {
    for (const auto& window : ShellWindows(session)) {
        if (window.title == title) {
            return window;
        }
    }
    return std::nullopt;
}

// Hidden: minimised, and never drawn on the way.
bool HiddenUnseen(const std::optional<ShellWindow>& window) {
    return window && window->minimised && !window->mapped;
}

bool Shown(const std::optional<ShellWindow>& window) {
    return window && !window->minimised && window->mapped;
}

int ProbeStatus(const WaylandSession& session) {
    return session.run({LUNAVEL_HIDER, "--probe"}).status;
}

// The probe says that, within a while: the shell turns an extension on or off a moment after its
// settings change.
bool ProbeComesToSay(const WaylandSession& session, HidingHere hiding) {
    return WaitUntil([&] { return ProbeStatus(session) == static_cast<int>(hiding); });
}

class GnomeShellHiding : public WaylandHiding {
protected:
    // Lunavel's extension, installed and turned on.
    static WaylandSession::GnomeShellSetup WithTheExtension() {
        return {HidingExtensionForms(), kHidingExtensionUuids};
    }

    // A terminal that records its pid and opens its window only once the gate is opened.
    std::filesystem::path GatedTerminal(const std::string& name) {
        const auto gate = home_.root() / (name + ".gate");
        ::mkfifo(gate.c_str(), 0666);
        ::chmod(gate.c_str(), 0666);
        WriteScript(apps() / name, "echo $$ > '" + pidFile(name).string() + "'\nread go < '" +
                                       gate.string() + "'\nexec /usr/bin/weston-terminal");
        return apps() / name;
    }

    // Opens the gate once the terminal waits at it.
    bool OpenGate(const std::string& name) {
        const auto gate = home_.root() / (name + ".gate");
        int fd = -1;
        if (!WaitUntil([&] { return (fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; })) {
            return false;
        }
        const bool written = ::write(fd, "go\n", 3) == 3;
        ::close(fd);
        return written;
    }

    // Calls the extension as a program of no trust: gdbus. With `asChild`, the program named
    // runs as the caller's child (sh starts it, then becomes gdbus); `pid` names it when empty.
    ProgramOutput CallFromGdbus(const WaylandSession& session, const std::string& pid,
                                const std::string& appIds,
                                const std::filesystem::path& asChild = {}) {
        const std::string call = std::string("exec /usr/bin/gdbus call --session --dest ") +
                                 kWindowHider +
                                 " --object-path /org/example/Lunavel/WindowHider"
                                 " --method org.example.Lunavel.WindowHider.HideNewWindows";
        if (asChild.empty()) {
            return session.run({"/bin/sh", "-c", call + " \"$1\" \"$2\"", "sh", pid, appIds});
        }
        return session.run(
            {"/bin/sh", "-c", "\"$1\" & " + call + " \"$!\" \"$2\"", "sh", asChild, appIds});
    }
};

TEST_F(GnomeShellHiding, HidesWaylandAndX11ProgramsBeforeTheyAreDrawnAndLeavesPlainOnes) {
    // The hider sees no Wayland window here: only the bound ends its watch.
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "3000");
    const WaylandSession session(Compositor::GnomeShell, home_, WithTheExtension());
    SKIP_UNLESS_RUNNING(session);
    ASSERT_TRUE(ProbeComesToSay(session, HidingHere::Available));

    RunLauncher(session, {Terminal("hidden", true), X11Window("hidden-x11", true),
                          Terminal("plain", false), X11Window("reshown", true, "reshow")});
    const pid_t hidden = RecordedPid("hidden");
    const pid_t plain = RecordedPid("plain");
    const auto x11 = RecordedWindow("hidden-x11");
    const auto reshown = RecordedWindow("reshown");
    EXPECT_TRUE(WaitUntil([&] {
        const auto windows = ShellWindows(session);
        return windows.size() >= 3 && ShellWindowOf(session, hidden) &&
               Shown(ShellWindowOf(session, plain)) && X11State(session, x11) == "Iconic";
    }));
    ASSERT_TRUE(HiderEnded(session));
    EXPECT_TRUE(HiddenUnseen(ShellWindowOf(session, hidden)));
    EXPECT_TRUE(Shown(ShellWindowOf(session, plain)));
    EXPECT_TRUE(HiddenUnseen(ShellWindowNamed(session, "test window 1")));
    EXPECT_EQ(X11State(session, x11), "Iconic");
    // A program that shows its window again, as toolkits do when they present it, is hidden
    // again.
    EXPECT_EQ(X11State(session, reshown), "Iconic");
    EXPECT_NE(DryRun(session).find(" (hidden)"), std::string::npos);
}

// A GTK application of one instance hands its start to the running instance, whose pid the new
// window has: only its name, which the trusted launcher's hider gives, finds it.
TEST_F(GnomeShellHiding, HidesTheWindowThatAProgramHandsToItsRunningInstance) {
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "3000");
    // GTK draws with cairo: the headless shell has no GPU to give it.
    home_.setEnv("GSK_RENDERER", "cairo");
    const WaylandSession session(Compositor::GnomeShell, home_, WithTheExtension());
    SKIP_UNLESS_RUNNING(session);
    ASSERT_TRUE(ProbeComesToSay(session, HidingHere::Available));
    constexpr const char* kApplication = "org.example.LunavelTest.Handover";
    const auto entry = [&](const std::string& name, bool hidden) {
        WriteScript(apps() / name, "echo $$ > '" + pidFile(name).string() + "'\nexec '" +
                                       LUNAVEL_HANDOVER_WINDOW + "' " + kApplication);
        WriteDesktopEntry(apps() / (name + ".desktop"), (apps() / name).string(),
                          std::string("StartupWMClass=") + kApplication + "\n");
        return ItemRecord{name, (apps() / (name + ".desktop")).string(), hidden};
    };

    RunLauncher(session, {entry("running", false)});
    ASSERT_TRUE(WaitUntil([&] { return Shown(ShellWindowNamed(session, "handover 1")); }))
        << ReadFile(home_.root() / "compositor.err");
    RunLauncher(session, {entry("again", true)});
    const pid_t running = RecordedPid("running");
    const pid_t again = RecordedPid("again");
    EXPECT_TRUE(WaitUntil([&] { return ShellWindowNamed(session, "handover 2").has_value(); }));
    ASSERT_TRUE(HiderEnded(session));
    const auto handed = ShellWindowNamed(session, "handover 2");
    EXPECT_TRUE(HiddenUnseen(handed));
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->pid, running);
    EXPECT_NE(handed->pid, again);
    EXPECT_TRUE(Shown(ShellWindowNamed(session, "handover 1")));
}

// Another program may ask the extension only for the windows of its own children, by pid: not
// for another's program, not by name, not for a program that has gone.
TEST_F(GnomeShellHiding, TakesFromOtherProgramsOnlyTheirOwnChildrenByPid) {
    const WaylandSession session(Compositor::GnomeShell, home_, WithTheExtension());
    SKIP_UNLESS_RUNNING(session);
    ASSERT_TRUE(ProbeComesToSay(session, HidingHere::Available));
    const auto terminalNames = std::string("['") + kTerminalAppId + "']";

    struct Case {
        const char* name;
        bool asChild; // the caller's own child, else a program that the launcher started
        bool byName;
        const char* refusal; // the error, when refused
    };
    const Case cases[] = {
        {"own-child", true, false, nullptr},
        {"own-child-by-name", true, true, "AppIdsRefused"},
        {"another-program", false, false, "NotYourProcess"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto terminal = GatedTerminal(c.name);
        ProgramOutput called;
        if (c.asChild) {
            called = CallFromGdbus(session, {}, c.byName ? terminalNames : "[]", terminal);
        } else {
            RunLauncher(session, {{c.name, terminal.string(), false}});
            called = CallFromGdbus(session, std::to_string(RecordedPid(c.name)),
                                   c.byName ? terminalNames : "[]");
        }
        if (c.refusal != nullptr) {
            EXPECT_NE(called.status, 0);
            EXPECT_NE(called.err.find(std::string(kWindowHider) + ".Error." + c.refusal),
                      std::string::npos)
                << called.err;
        } else {
            EXPECT_EQ(called.status, 0) << called.err;
        }
        ASSERT_TRUE(OpenGate(c.name));
        const pid_t pid = RecordedPid(c.name);
        EXPECT_TRUE(WaitUntil([&] {
            const auto window = ShellWindowOf(session, pid);
            return c.refusal != nullptr ? Shown(window) : window && window->minimised;
        }));
        EXPECT_TRUE(c.refusal != nullptr ? Shown(ShellWindowOf(session, pid))
                                         : HiddenUnseen(ShellWindowOf(session, pid)));
    }

    // A program that has ended, which could be any program's by the time its pid is reused.
    const auto ended = session.run({"/bin/sh", "-c", "echo $$"});
    const auto gone = CallFromGdbus(session, ended.out.substr(0, ended.out.find('\n')), "[]");
    EXPECT_NE(gone.err.find(std::string(kWindowHider) + ".Error.ProcessGone"), std::string::npos)
        << gone.err;
}

// The extension as the package installs it loads in a real shell, and trusts only the installed
// launcher and hider: this build's hider, which is neither, may not name programs by app id, so
// the hidden program shows and the journal says why.
TEST_F(GnomeShellHiding, ThePackagedExtensionTrustsOnlyTheInstalledPrograms) {
    // Nothing is hidden: only the bound ends the hider's watch.
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "3000");
    const WaylandSession session(Compositor::GnomeShell, home_,
                                 {HidingExtensionForms(true), kHidingExtensionUuids});
    SKIP_UNLESS_RUNNING(session);
    ASSERT_TRUE(ProbeComesToSay(session, HidingHere::Available));
    RunLauncher(session, {Terminal("hidden", true)});
    const pid_t hidden = RecordedPid("hidden");
    EXPECT_TRUE(WaitUntil([&] { return Shown(ShellWindowOf(session, hidden)); }));
    ASSERT_TRUE(HiderEnded(session));
    const auto journal = session.journal();
    EXPECT_TRUE(std::ranges::any_of(journal, [](const std::string& entry) {
        return entry.find("refused to hide a program: only Lunavel's launcher may hide windows "
                          "by app id") != std::string::npos;
    })) << (journal.empty() ? std::string("(nothing)") : journal.back());
}

// What lunavel's button and the setup wizard do: on a real shell, turning the extension on takes
// effect at once when its files were there when the shell started, and at the next login when
// they came later; the person's other extensions stay as they were.
TEST_F(GnomeShellHiding, TurningTheExtensionOnTakesEffectAtOnceOrAtTheNextLogin) {
    for (const bool installedAtStart : {true, false}) {
        SCOPED_TRACE(installedAtStart ? "installed before the shell started" : "installed later");
        TempHome home;
        const WaylandSession session(
            Compositor::GnomeShell, home,
            {installedAtStart ? HidingExtensionForms() : std::vector<std::filesystem::path>{}, {}});
        SKIP_UNLESS_RUNNING(session);
        if (!installedAtStart) {
            for (const auto& form : HidingExtensionForms()) {
                std::filesystem::copy(form, session.gnomeExtensions() / form.filename(),
                                      std::filesystem::copy_options::recursive);
            }
        }
        EXPECT_TRUE(ProbeComesToSay(session, HidingHere::ExtensionOff));
        const auto turnedOn = session.run({LUNAVEL_TURN_ON_HIDING});
        ASSERT_EQ(turnedOn.status, 0) << turnedOn.err;
        EXPECT_TRUE(ProbeComesToSay(session, installedAtStart ? HidingHere::Available
                                                              : HidingHere::ExtensionAtNextLogin));
        const auto enabled =
            session.run({"/usr/bin/gsettings", "get", "org.gnome.shell", "enabled-extensions"});
        for (const auto& uuid : kEyesUuids) {
            EXPECT_NE(enabled.out.find(uuid), std::string::npos) << enabled.out;
        }
    }
}

// On a real shell, the probe tells the extension's state from the person's settings, as they
// change during the session.
TEST_F(GnomeShellHiding, ProbeSaysWhetherTheExtensionIsOnAndWhyNot) {
    const WaylandSession session(Compositor::GnomeShell, home_, WithTheExtension());
    SKIP_UNLESS_RUNNING(session);
    const auto set = [&](const char* key, const std::string& value) {
        ASSERT_EQ(session.run({"/usr/bin/gsettings", "set", "org.gnome.shell", key, value}).status,
                  0);
    };
    const auto both = UuidList({kHidingExtensionUuids, kEyesUuids});
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::Available));

    set("enabled-extensions", UuidList({kEyesUuids}));
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::ExtensionOff));

    set("enabled-extensions", both);
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::Available));
    // Switched off by name wins over turned on.
    set("disabled-extensions", UuidList({kHidingExtensionUuids}));
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::ExtensionOff));

    set("disabled-extensions", "@as []");
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::Available));
    set("disable-user-extensions", "true");
    EXPECT_TRUE(ProbeComesToSay(session, HidingHere::ExtensionsSwitchedOff));
}

// Without the extension, a hidden program opens as usual and the journal is told once; its files
// installed during the session, the extension works from the next login.
TEST_F(GnomeShellHiding, WithoutTheExtensionShowsTheProgramAndTellsTheJournalOnce) {
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "6000");
    const WaylandSession session(Compositor::GnomeShell, home_, {{}, kHidingExtensionUuids});
    SKIP_UNLESS_RUNNING(session);
    EXPECT_EQ(ProbeStatus(session), static_cast<int>(HidingHere::ExtensionMissing));

    RunLauncher(session, {Terminal("hidden", true), Terminal("hidden-too", true)});
    const pid_t hidden = RecordedPid("hidden");
    const pid_t hiddenToo = RecordedPid("hidden-too");
    EXPECT_TRUE(WaitUntil([&] {
        return Shown(ShellWindowOf(session, hidden)) && Shown(ShellWindowOf(session, hiddenToo));
    }));
    ASSERT_TRUE(HiderEnded(session));
    std::vector<std::string> told;
    for (const auto& entry : session.journal()) {
        if (entry.find("SYSLOG_IDENTIFIER=lnvlauncher-hider\n") != std::string::npos) {
            told.push_back(entry);
        }
    }
    ASSERT_EQ(told.size(), 1U);
    EXPECT_NE(told.front().find("MESSAGE=GNOME Shell's Lunavel window hider (" +
                                std::string(kWindowHider) +
                                ") is not running: hidden items open as usual"),
              std::string::npos)
        << told.front();

    for (const auto& form : HidingExtensionForms()) {
        std::filesystem::copy(form, session.gnomeExtensions() / form.filename(),
                              std::filesystem::copy_options::recursive);
    }
    EXPECT_EQ(ProbeStatus(session), static_cast<int>(HidingHere::ExtensionAtNextLogin));
}

} // namespace
} // namespace lunavel
