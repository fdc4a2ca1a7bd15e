// SPDX-License-Identifier: GPL-3.0-or-later
// The setup wizard of the real lunavel program on a private X server with a window manager,
// pressed with real mouse clicks; then the real lnvlauncher started as the desktop starts it.
#include "item_file.h"
#include "support/autostart_fixture.h"
#include "support/fixtures.h"
#include "support/next_login.h"
#include "support/x_session.h"
#include "system_services.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <signal.h>
#include <sstream>

namespace lunavel {
namespace {

using namespace lunavel::test;

// systemd's reading of the autostart folders: one user service per entry that the session starts.
constexpr const char* kAutostartGenerator =
    "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";

std::optional<xcb_window_t> VisibleWindow(const std::string& title) {
    std::optional<xcb_window_t> found;
    WaitUntil([&] {
        const auto search =
            RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title});
        if (search.status != 0) {
            return false;
        }
        found = static_cast<xcb_window_t>(std::stoul(search.out));
        return true;
    });
    return found;
}

// A click at a point of the window, as a person's mouse makes it.
void Click(xcb_window_t window, int x, int y) {
    ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "mousemove", "--window", std::to_string(window),
                          std::to_string(x), std::to_string(y), "click", "1"})
                  .status,
              0);
}

bool Above(XSession& session, xcb_window_t upper, xcb_window_t lower) {
    const auto stack = session.stackingOrder();
    const auto up = std::ranges::find(stack, upper);
    const auto low = std::ranges::find(stack, lower);
    return up != stack.end() && low != stack.end() && up > low;
}

// The entries of the autostart folders that the session starts, by file name.
std::set<std::string> StartedByTheSession(const std::filesystem::path& out) {
    std::filesystem::create_directories(out);
    EXPECT_EQ(RunProgram({kAutostartGenerator, out.string(), out.string(), out.string()}).status,
              0);
    std::set<std::string> entries;
    for (const auto& unit : std::filesystem::directory_iterator(out)) {
        std::istringstream lines(ReadFile(unit.path()));
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("SourcePath=")) {
                entries.insert(std::filesystem::path(line.substr(11)).filename().string());
            }
        }
    }
    return entries;
}

std::map<std::string, std::string> Contents(const std::vector<std::filesystem::path>& files) {
    std::map<std::string, std::string> contents;
    for (const auto& file : files) {
        contents[file.string()] = ReadFile(file);
    }
    return contents;
}

// The real lunavel with a French interface on a private X server, its launcher installed.
// The saved list's names of items on, then of items off: the fixture's applications on, and the two
// entries switched off in the desktop (a system one with X-GNOME-Autostart-enabled=false, a user
// one with Hidden) imported switched off.
using OnAndOff = std::pair<std::vector<std::string>, std::vector<std::string>>;
const OnAndOff kImportedOnAndOff{{"Backup", "Chat", "Clock", "notes"}, {"Indexer", "Old"}};

OnAndOff SavedOnAndOff() {
    OnAndOff names;
    for (const ItemRecord& record : ReadItemFile().records.value()) {
        (record.enabled ? names.first : names.second).push_back(record.appname);
    }
    return names;
}

class WizardProgram : public ::testing::Test {
protected:
    WizardProgram() {
        WriteDesktopEntry(home_.home() / ".local" / "share" / "applications" /
                              "LNVLauncher.desktop",
                          LUNAVEL_LNVLAUNCHER);
        home_.setEnv("DISPLAY", session_.display());
        home_.setEnv("LC_ALL", std::nullopt);
        home_.setEnv("LANG", "fr_FR.UTF-8");
    }

    ~WizardProgram() override { Stop(SIGTERM); }

    void Start() {
        lunavel_ = StartProgram({LUNAVEL_PROGRAM}, home_.root() / "lunavel.out",
                                home_.root() / "lunavel.err");
    }

    void Stop(int signal) {
        if (lunavel_ > 0) {
            ::kill(lunavel_, signal);
            WaitForExit(lunavel_);
            lunavel_ = -1;
        }
    }

    // Keys typed as a person types them, to whatever window has the focus.
    static void Type(const std::vector<std::string>& keys) {
        for (const auto& key : keys) {
            ASSERT_EQ(RunProgram({"/usr/bin/xdotool", "key", "--delay", "50", key}).status, 0);
        }
    }

    std::filesystem::path scratch() const { return home_.root() / "units"; }

    TempHome home_;
    AutostartFixture desktop_{home_};
    XSession session_;
    pid_t lunavel_ = -1;
};

TEST_F(WizardProgram, TheFourStepsClickedHandTheDesktopsStartupApplicationsToTheLauncher) {
    ASSERT_TRUE(std::filesystem::exists(kAutostartGenerator));
    const auto before = NextLogin(scratch());
    const auto startedBefore = StartedByTheSession(home_.root() / "units-before");
    // What the wizard must leave alone: session components, an entry for another desktop (started
    // only there) and one turned off (systemd leaves that key to the desktop's own session).
    const std::set<std::string> leftAlone = AutostartFixture::LeftToTheSession(
        startedBefore.contains(AutostartFixture::kStartPhaseComponent));
    std::set<std::string> expectedBefore = leftAlone;
    for (const auto& listed : AutostartFixture::Expected()) {
        expectedBefore.insert(listed.name);
    }
    ASSERT_EQ(startedBefore, expectedBefore);
    std::vector<std::filesystem::path> components;
    for (const auto& name : AutostartFixture::SessionComponents()) {
        components.push_back(desktop_.systemFolder() / name);
    }
    const auto componentsBefore = Contents(components);

    Start();
    const auto wizard = VisibleWindow("^Assistant de configuration automatique$");
    const auto main = VisibleWindow("^Lunavel!$");
    ASSERT_TRUE(wizard && main);
    session_.syncWithWindowManager();
    EXPECT_EQ(session_.transientFor(*wizard), *main);
    EXPECT_TRUE(Above(session_, *wizard, *main));
    // The person clicks the main window, in the strip beside the wizard: the wizard stays above.
    Click(*main, 4, 200);
    session_.syncWithWindowManager();
    EXPECT_TRUE(Above(session_, *wizard, *main));

    // Each step's button, in the wizard's own coordinates; each press runs to its end before the
    // next click is read, and enables the next button.
    Click(*wizard, 580, 109);
    Click(*wizard, 580, 169);
    ASSERT_TRUE(WaitForFile(home_.itemFile()));
    Click(*wizard, 579, 229);
    const auto launcherEntry = desktop_.userFolder() / "lnvlauncher.desktop";
    ASSERT_TRUE(WaitForFile(launcherEntry));
    Click(*wizard, 580, 289);
    ASSERT_TRUE(WaitUntil([] { return CheckTakeover() == TakeoverState::Complete; }));
    Stop(SIGTERM);

    std::set<std::string> expectedAfter = leftAlone;
    expectedAfter.insert("lnvlauncher.desktop");
    EXPECT_EQ(StartedByTheSession(home_.root() / "units-after"), expectedAfter);
    EXPECT_EQ(Contents(components), componentsBefore);
    EXPECT_EQ(SavedOnAndOff(), kImportedOnAndOff);
    EXPECT_EQ(NextLogin(scratch()), before);

    // The next login: the session starts the launcher's entry, without a display to show errors on
    // so that any error is printed instead.
    home_.setEnv("DISPLAY", std::nullopt);
    const auto planned = PlanLaunch(launcherEntry);
    ASSERT_TRUE(planned) << planned.error().detail;
    const auto run = RunProgram(planned->argv);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    std::vector<AutostartFixture::Started> expected;
    for (const auto& listed : AutostartFixture::Expected()) {
        expected.push_back(listed.runs);
    }
    EXPECT_EQ(desktop_.StartedPrograms(expected.size()), expected);
}

// The wizard has the focus from the start, and Return takes each step in turn, then finishes.
TEST_F(WizardProgram, TheKeyboardAloneTakesEveryStepAndFinishes) {
    const auto before = NextLogin(scratch());
    Start();
    // The wizard has the focus from the start, not the main window below it.
    ASSERT_TRUE(WaitUntil([] {
        return RunProgram({"/usr/bin/xdotool", "getactivewindow", "getwindowname"}).out ==
               "Assistant de configuration automatique\n";
    }));
    Type({"Return", "Return", "Return", "Return"});
    ASSERT_TRUE(WaitUntil([] { return CheckTakeover() == TakeoverState::Complete; }));
    // "Terminer", then "J'ai compris" in the dialog it opens.
    Type({"Return", "Return"});
    EXPECT_TRUE(WaitUntil([] {
        return RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name",
                           "^Assistant de configuration automatique$"})
                   .status != 0;
    }));
    EXPECT_EQ(NextLogin(scratch()), before);
    EXPECT_EQ(SavedOnAndOff(), kImportedOnAndOff);
}

class WizardKilled : public WizardProgram, public ::testing::WithParamInterface<int> {};

// Killed after any step, the setup leaves a login that starts everything once, and the next start
// makes it good: the wizard again before anything was saved, else the offer to finish, which
// Return takes.
TEST_P(WizardKilled, AfterAStepLeavesEveryProgramToStartOnceAndIsMadeGoodAtTheNextStart) {
    const int steps = GetParam();
    const auto before = NextLogin(scratch());
    Start();
    const auto wizard = VisibleWindow("^Assistant de configuration automatique$");
    ASSERT_TRUE(wizard);
    const std::pair<int, int> buttons[] = {{580, 109}, {580, 169}, {579, 229}, {580, 289}};
    for (int step = 0; step < steps; ++step) {
        Click(*wizard, buttons[step].first, buttons[step].second);
    }
    const std::function<bool()> done[] = {
        [] { return true; },
        [this] { return std::filesystem::exists(home_.itemFile()); },
        [this] { return std::filesystem::exists(desktop_.userFolder() / "lnvlauncher.desktop"); },
        [] { return CheckTakeover() == TakeoverState::Complete; },
    };
    ASSERT_TRUE(WaitUntil(done[steps - 1]));
    Stop(SIGKILL);
    EXPECT_EQ(NextLogin(scratch()), before);

    Start();
    ASSERT_TRUE(VisibleWindow("^Lunavel!$"));
    if (steps == 1) {
        EXPECT_TRUE(VisibleWindow("^Assistant de configuration automatique$"));
        return;
    }
    if (steps < 4) {
        ASSERT_EQ(CheckTakeover(), TakeoverState::Unfinished);
        // The question, over the main window, has the focus.
        ASSERT_TRUE(WaitUntil([] {
            return RunProgram({"/usr/bin/xdotool", "getactivewindow", "getwindowname"}).out ==
                   "Lunavel\n";
        }));
        Type({"Return"});
    }
    EXPECT_TRUE(WaitUntil([] { return CheckTakeover() == TakeoverState::Complete; }));
    EXPECT_EQ(NextLogin(scratch()), before);
}

INSTANTIATE_TEST_SUITE_P(Steps, WizardKilled, ::testing::Values(1, 2, 3, 4));

} // namespace
} // namespace lunavel
