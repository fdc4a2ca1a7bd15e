// SPDX-License-Identifier: GPL-3.0-or-later
// Launches whose windows matter, end to end: hidden items and items that the next waits for. The
// real lnvlauncher and its hider, on a private X server with a real window manager, launching a
// small X11 program.
#include "item_file.h"
#include "run_mark.h"
#include "support/fixtures.h"
#include "support/x_session.h"
#include "system_services.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

// Generous: on success each wait ends as soon as its condition holds.
constexpr auto kDeadline = 15s;
// The hider as the kernel names it (15 characters).
constexpr std::string_view kHiderName = "lnvlauncher-hid";

struct ProcessEntry {
    std::string name;
    char state = '?';
    pid_t parent = 0;
};

std::optional<ProcessEntry> ReadEntry(const std::filesystem::path& folder) {
    const auto stat = ReadFile(folder / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        return std::nullopt;
    }
    std::istringstream rest(stat.substr(close + 1));
    ProcessEntry entry{stat.substr(open + 1, close - open - 1)};
    rest >> entry.state >> entry.parent;
    return entry;
}

class HiddenLaunch : public ::testing::Test {
protected:
    // The launcher quits at once; its hider and the programs it started become this process's
    // children, so that the test can see them end and reap them.
    void SetUp() override { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

    // Nothing that a test started outlives it: a killed program's own children (helpers, daemons)
    // come to this process in turn, until none is left.
    void TearDown() override {
        for (auto children = Children(); !children.empty(); children = Children()) {
            for (const pid_t child : children) {
                ::kill(child, SIGKILL);
            }
            for (const pid_t child : children) {
                ::waitpid(child, nullptr, 0);
            }
        }
    }

    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path record(const std::string& name) const {
        return home_.root() / (name + ".windows");
    }

    // An application entry that runs the test window program.
    ItemRecord WindowApp(const std::string& name, int windows, const std::string& how, bool hidden,
                         bool waitForWindow = false) {
        const auto entry = apps() / (name + ".desktop");
        WriteDesktopEntry(entry, std::string(LUNAVEL_TEST_WINDOW) + " \"" + record(name).string() +
                                     "\" " + std::to_string(windows) + " " + how);
        return {name, entry.string(), hidden, true, 0, waitForWindow};
    }

    // The programs that a launch starts write where the launcher writes.
    enum class Output { Silent, FromPrograms };

    // Runs the real launcher, which prints nothing on success; installed programs may print
    // warnings of their own, at any moment.
    void RunLauncher(const std::vector<ItemRecord>& items, Output output = Output::Silent) {
        ASSERT_TRUE(WriteItemFile(items));
        const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
        EXPECT_EQ(run.status, 0);
        if (output == Output::Silent) {
            EXPECT_EQ(run.out + run.err, "");
        }
    }

    // The windows that the program of that item recorded, once there are `count`.
    std::vector<xcb_window_t> Windows(const std::string& name, std::size_t count) {
        std::vector<xcb_window_t> windows;
        WaitUntil([&] {
            windows.clear();
            std::istringstream in(ReadFile(record(name)));
            std::string word;
            while (in >> word) {
                if (word == "pid") {
                    in >> word;
                } else {
                    windows.push_back(static_cast<xcb_window_t>(std::stoul(word)));
                }
            }
            return windows.size() >= count;
        });
        return windows;
    }

    // The pid that an "on-signal" program recorded.
    pid_t RecordedPid(const std::string& name) {
        EXPECT_TRUE(WaitForFile(record(name), kDeadline));
        std::istringstream in(ReadFile(record(name)));
        std::string word;
        pid_t pid = -1;
        in >> word >> pid;
        return pid;
    }

    // The children of this process, running or ended but not yet reaped, that match.
    static std::vector<pid_t> Children(const std::function<bool(const ProcessEntry&)>& matches =
                                           [](const auto&) { return true; }) {
        std::vector<pid_t> children;
        std::error_code error;
        for (std::filesystem::directory_iterator folder("/proc", error), end;
             !error && folder != end; folder.increment(error)) {
            const auto entry = ReadEntry(folder->path());
            if (entry && entry->parent == ::getpid() && matches(*entry)) {
                children.push_back(std::stoi(folder->path().filename().string()));
            }
        }
        return children;
    }

    // Hiders that were started since the test began, running or ended but not yet reaped.
    static std::vector<pid_t> Hiders(bool endedOnly = false) {
        return Children([endedOnly](const ProcessEntry& entry) {
            return entry.name == kHiderName && (!endedOnly || entry.state == 'Z');
        });
    }

    // Once the hiders have ended and the window manager has caught up: a hidden item's window is
    // iconified, any other is shown as usual.
    static void ExpectHiddenOrShown(XSession& x, xcb_window_t window, bool hidden,
                                    const std::string& name) {
        if (hidden) {
            EXPECT_TRUE(WaitUntil([&] { return x.wmState(window) == kIconicState; })) << name;
            EXPECT_TRUE(x.hasNetWmState(window, "_NET_WM_STATE_HIDDEN")) << name;
            EXPECT_FALSE(x.viewable(window)) << name;
        } else {
            EXPECT_EQ(x.wmState(window), kNormalState) << name;
            EXPECT_FALSE(x.hasNetWmState(window, "_NET_WM_STATE_HIDDEN")) << name;
            EXPECT_TRUE(x.viewable(window)) << name;
        }
    }

    // Whether every hider has ended (and is reaped) before the deadline.
    static bool HidersEnd(const std::vector<pid_t>& hiders) {
        for (const pid_t hider : hiders) {
            if (!WaitUntil([hider] { return ::waitpid(hider, nullptr, WNOHANG) == hider; })) {
                ::kill(hider, SIGKILL);
                return false;
            }
        }
        return true;
    }

    TempHome home_;
};

TEST_F(HiddenLaunch, IconifiesTheFirstWindowsOfHiddenItemsOnly) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    struct Case {
        std::string name;
        int windows;
        std::string how;
        bool hidden;
    };
    const std::vector<Case> cases{
        {"two windows", 2, "direct", true},
        {"forks and quits", 1, "fork", true},
        {"child in its own session", 1, "setsid", true},
        {"shows itself again", 1, "reshow", true},
        {"same program plain", 1, "direct", false},
        {"two windows plain", 2, "direct", false},
    };
    std::vector<ItemRecord> items;
    for (const auto& c : cases) {
        items.push_back(WindowApp(c.name, c.windows, c.how, c.hidden));
    }
    RunLauncher(items);

    std::map<std::string, std::vector<xcb_window_t>> windows;
    for (const auto& c : cases) {
        windows[c.name] = Windows(c.name, static_cast<std::size_t>(c.windows));
        ASSERT_EQ(windows[c.name].size(), static_cast<std::size_t>(c.windows)) << c.name;
    }
    const auto hiders = Hiders();
    EXPECT_EQ(hiders.size(), 1u);
    EXPECT_TRUE(HidersEnd(hiders));
    x.syncWithWindowManager();

    for (const auto& c : cases) {
        for (const auto window : windows[c.name]) {
            ExpectHiddenOrShown(x, window, c.hidden, c.name);
        }
    }
}

// In a Wayland session, programs that draw through X11 (Xwayland, here a private X server) are
// hidden as in an X11 session: the hider starts whenever DISPLAY is set.
TEST_F(HiddenLaunch, X11ProgramsInAWaylandSessionAreHiddenAsOnX11) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    home_.setEnv("WAYLAND_DISPLAY", "wayland-0");
    const std::vector<ItemRecord> items{WindowApp("hidden", 1, "direct", true),
                                        WindowApp("plain", 1, "direct", false)};
    RunLauncher(items);

    const auto hidden = Windows("hidden", 1);
    const auto plain = Windows("plain", 1);
    ASSERT_EQ(hidden.size(), 1u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(HidersEnd(Hiders()));
    x.syncWithWindowManager();
    ExpectHiddenOrShown(x, hidden.front(), true, "hidden");
    ExpectHiddenOrShown(x, plain.front(), false, "plain");
}

// Programs as they are installed: an Xt client, which sets no _NET_WM_PID, and a GTK file
// manager, which presents its window again right after showing it.
TEST_F(HiddenLaunch, IconifiesTheWindowsOfInstalledApplications) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    // No accessibility bus, no session bus to start: nothing that outlives the programs.
    home_.setEnv("NO_AT_BRIDGE", "1");
    home_.setEnv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // The system's data, as in a session: GTK of Debian 13 loads even its own icons only with the
    // MIME database of XDG_DATA_DIRS, and without it pcmanfm aborts before its window maps.
    home_.setEnv("XDG_DATA_DIRS", (home_.root() / "usr-share").string() + ":/usr/share");
    const auto folder = home_.root() / "folder";
    std::filesystem::create_directories(folder);
    struct Case {
        std::string name;
        std::string exec;
        std::string instance; // the first word of the window's WM_CLASS
        bool hidden;
    };
    const std::vector<Case> cases{
        {"xlogo hidden", "xlogo -name hidden-logo", "hidden-logo", true},
        {"pcmanfm hidden", "pcmanfm --no-desktop " + folder.string(), "pcmanfm", true},
        {"xlogo plain", "xlogo -name plain-logo", "plain-logo", false},
    };
    std::vector<ItemRecord> items;
    for (const auto& c : cases) {
        const auto entry = apps() / (c.name + ".desktop");
        WriteDesktopEntry(entry, c.exec);
        items.push_back({c.name, entry.string(), c.hidden});
    }
    RunLauncher(items, Output::FromPrograms);

    std::map<std::string, xcb_window_t> windows;
    for (const auto& c : cases) {
        ASSERT_TRUE(WaitUntil([&] {
            const auto found = x.clientsOfClass(c.instance);
            windows[c.name] = found.empty() ? XCB_NONE : found.front();
            return !found.empty();
        })) << c.name;
    }
    const auto hiders = Hiders();
    EXPECT_EQ(hiders.size(), 1u);
    EXPECT_TRUE(HidersEnd(hiders));
    x.syncWithWindowManager();

    for (const auto& c : cases) {
        ExpectHiddenOrShown(x, windows[c.name], c.hidden, c.name);
    }
}

TEST_F(HiddenLaunch, TheHiderEndsAtItsBoundAndLeavesLaterWindowsAlone) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "1000");
    RunLauncher({WindowApp("late", 1, "on-signal", true)});
    const pid_t program = RecordedPid("late");

    // The program shows nothing yet: only the bound can end the hider.
    const auto hiders = Hiders();
    ASSERT_EQ(hiders.size(), 1u);
    ASSERT_TRUE(HidersEnd(hiders));

    ASSERT_EQ(::kill(program, SIGUSR1), 0);
    const auto windows = Windows("late", 1);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_TRUE(WaitUntil([&] { return x.wmState(windows[0]) == kNormalState; }));
    x.syncWithWindowManager();
    EXPECT_EQ(x.wmState(windows[0]), kNormalState);
    EXPECT_TRUE(x.viewable(windows[0]));
}

// A launcher held up past the bound (a message box waits for the person) still hides the
// items that come after it: a new hider takes over from the one that ended.
TEST_F(HiddenLaunch, AHiddenLaunchAfterTheBoundStartsANewHider) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    home_.setEnv("LNVLAUNCHER_HIDER_BOUND_MS", "300");
    LaunchBatch batch;
    batch.UseWindowHider(LUNAVEL_HIDER);
    const auto start = [&batch](const std::filesystem::path& item) {
        const auto planned = PlanLaunch(item);
        return planned ? batch.Start(*planned, item, item.stem().string(), LaunchMode::Hidden)
                       : LaunchResult(planned.error());
    };
    const auto first = WindowApp("first", 1, "on-signal", true);
    ASSERT_TRUE(start(first.path));
    RecordedPid("first");
    // This process is the launcher here; the launch code reaps its hider, the test must not.
    ASSERT_TRUE(WaitUntil([] { return Hiders(true).size() == 1; }));

    const auto second = WindowApp("second", 1, "direct", true);
    ASSERT_TRUE(start(second.path));
    const auto windows = Windows("second", 1);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return x.wmState(windows[0]) == kIconicState; }));
    EXPECT_EQ(Hiders().size(), 1u);
}

// Programs that end without a window leave nothing to wait for: the hider quits long before
// its bound of a minute.
TEST_F(HiddenLaunch, TheHiderEndsOnceItsProgramsHaveEnded) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    std::vector<ItemRecord> items;
    for (const std::string name : {"first", "second", "third"}) {
        WriteDesktopEntry(apps() / (name + ".desktop"), (apps() / "mark").string() + " " + name);
        items.push_back({name, (apps() / (name + ".desktop")).string(), true});
    }
    RunLauncher(items);
    EXPECT_EQ(NamesInStartOrder(marker, 3), (std::vector<std::string>{"first", "second", "third"}));
    const auto hiders = Hiders();
    EXPECT_EQ(hiders.size(), 1u);
    EXPECT_TRUE(HidersEnd(hiders));
}

TEST_F(HiddenLaunch, WithoutAWindowManagerTheWindowsShowAsUsual) {
    XSession x(XSession::WindowManager::None);
    home_.setEnv("DISPLAY", x.display());
    RunLauncher({WindowApp("unmanaged", 2, "direct", true)});
    const auto windows = Windows("unmanaged", 2);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_TRUE(HidersEnd(Hiders()));
    for (const auto window : windows) {
        EXPECT_TRUE(x.viewable(window));
    }
}

TEST_F(HiddenLaunch, WithoutAReachableDisplayTheProgramStillOpens) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    WriteDesktopEntry(apps() / "mark.desktop", (apps() / "mark").string() + " opened");
    struct Case {
        const char* what;
        std::optional<std::string> display;
    };
    // No X server listens on a display of that number.
    for (const Case& c : {Case{"no display", std::nullopt}, Case{"unreachable", ":64999"}}) {
        std::filesystem::remove(marker);
        home_.setEnv("DISPLAY", c.display);
        RunLauncher({{"mark", (apps() / "mark.desktop").string(), true}});
        EXPECT_TRUE(WaitForFile(marker)) << c.what;
        const auto hiders = Hiders();
        EXPECT_EQ(hiders.size(), c.display ? 1u : 0u) << c.what;
        EXPECT_TRUE(HidersEnd(hiders)) << c.what;
    }
}

// The launcher holds the run at an item marked "wait for its window" until that window is there.
class WindowWait : public HiddenLaunch {
protected:
    // Where each window stands in the order in which the window manager first mapped them.
    static std::vector<std::size_t> MappingPlaces(XSession& x,
                                                  const std::vector<xcb_window_t>& windows) {
        std::vector<std::size_t> places;
        WaitUntil([&] {
            const auto order = x.mappingOrder();
            places.clear();
            for (const auto window : windows) {
                places.push_back(static_cast<std::size_t>(
                    std::find(order.begin(), order.end(), window) - order.begin()));
            }
            return std::ranges::all_of(places,
                                       [&](std::size_t place) { return place < order.size(); });
        });
        return places;
    }
};

// A program that takes a second to show its window, then one that shows it at once: marked, the
// first holds the second back; unmarked, the second is there first.
TEST_F(WindowWait, TheNextItemStartsOnceTheWindowWaitedForIsThere) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    struct Case {
        std::string name;
        bool wait;
        bool hidden;
    };
    // Without a mark first: before it, no hider was started by anything.
    const std::vector<Case> cases{
        {"no wait", false, false},
        {"wait", true, false},
        {"wait hidden", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunLauncher({WindowApp(c.name + " slow", 1, "after-1000", c.hidden, c.wait),
                     WindowApp(c.name + " quick", 1, "direct", false)});
        const auto slow = Windows(c.name + " slow", 1);
        const auto quick = Windows(c.name + " quick", 1);
        ASSERT_EQ(slow.size(), 1u);
        ASSERT_EQ(quick.size(), 1u);
        const auto places = MappingPlaces(x, {slow.front(), quick.front()});
        EXPECT_EQ(places[0] < places[1], c.wait);
        if (!c.wait) {
            EXPECT_TRUE(Hiders().empty()) << "a list without marks starts no hider";
        }
        EXPECT_TRUE(HidersEnd(Hiders()));
        x.syncWithWindowManager();
        ExpectHiddenOrShown(x, slow.front(), c.hidden, c.name);
    }
}

// The next item starts at the bound, with a mark of the run that still keeps a launcher among the
// later items from opening the list again.
TEST_F(WindowWait, AnItemThatShowsNoWindowHoldsTheNextForTheBoundOnly) {
    XSession x;
    home_.setEnv("DISPLAY", x.display());
    const auto marker = home_.root() / "marker";
    WriteScript(apps() / "next", "echo \"$$ $LNVLAUNCHER_RUN\" >> '" + marker.string() + "'");
    RunLauncher({WindowApp("silent", 1, "on-signal", false, true),
                 {"next", (apps() / "next").string(), false}});
    const auto marks = NamesInStartOrder(marker, 1);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_TRUE(IsLiveRunMark(marks.front())) << marks.front();
    EXPECT_GT(RecordedPid("silent"), 0);
    EXPECT_TRUE(HidersEnd(Hiders()));
}

// Where no window can be watched, or the hider cannot watch any, nothing is waited for.
TEST_F(WindowWait, WithoutWindowsToWatchTheNextItemStartsAtOnce) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    WriteDesktopEntry(apps() / "next.desktop", (apps() / "mark").string() + " next");
    struct Case {
        const char* what;
        std::optional<std::string> display;
    };
    // No X server listens on a display of that number.
    for (const Case& c : {Case{"no display", std::nullopt}, Case{"unreachable", ":64999"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(marker);
        home_.setEnv("DISPLAY", c.display);
        const auto start = std::chrono::steady_clock::now();
        RunLauncher({WindowApp(std::string(c.what) + " waited", 1, "on-signal", false, true),
                     {"next", (apps() / "next.desktop").string(), false}});
        // Generous: the run takes milliseconds, a wait the whole bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, kFirstWindowWait);
        EXPECT_EQ(NamesInStartOrder(marker, 1).size(), 1u);
        const auto hiders = Hiders();
        EXPECT_EQ(hiders.size(), c.display ? 1u : 0u);
        EXPECT_TRUE(HidersEnd(hiders));
    }
}

} // namespace
} // namespace lunavel
