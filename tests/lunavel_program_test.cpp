// SPDX-License-Identifier: GPL-3.0-or-later
// The real lunavel program on a private X server with a window manager, as a person starts it and
// drives it: real key presses and clicks, the real file dialog and message boxes, and the end of
// the desktop session told by a real session manager.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/x_session.h"
#include "system_services.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel {

// Failures name the records instead of printing their bytes.
static void PrintTo(const ItemRecord& record, std::ostream* out) {
    *out << "{" << record.appname << ", " << record.path << ", " << record.masked << "}";
}

namespace {

using namespace lunavel::test;

constexpr const char* kXdotool = "/usr/bin/xdotool";

struct Point {
    int x;
    int y;
};

// The main window's content sits below its menu bar and is this high.
constexpr int kContentHeight = 380;
// Points inside controls, from the top left corner of the main window's content.
constexpr Point kAddButton{31, 291};
constexpr Point kSaveButton{590, 350};
// The first row's hide box: the list's top, its heading and half a row down, in the last column.
constexpr Point kFirstHideBox{589, 106};
// A point on the first line of a message box's text, right of its icon.
constexpr Point kMessageText{80, 18};

// Whether the process ignores the signal, as /proc tells it.
bool Ignores(pid_t pid, int signal) {
    std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) {
            const auto mask = line.substr(line.find_first_not_of(" \t", 7));
            unsigned long long bits = 0;
            std::from_chars(mask.data(), mask.data() + mask.size(), bits, 16);
            return (bits >> (signal - 1)) & 1;
        }
    }
    ADD_FAILURE() << "no SigIgn line for " << pid;
    return false;
}

// Whether a visible window of that title appears.
bool WindowAppears(const std::string& title) {
    return WaitUntil([&] {
        return RunProgram({kXdotool, "search", "--onlyvisible", "--name", title}).status == 0;
    });
}

// Runs xdotool with these arguments; false, with what it said, when it fails.
::testing::AssertionResult Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), kXdotool);
    const auto run = RunProgram(arguments);
    if (run.status != 0) {
        return ::testing::AssertionFailure() << "xdotool failed: " << run.err;
    }
    return ::testing::AssertionSuccess();
}

// Real key presses into the window, once the window manager has made it active.
::testing::AssertionResult PressKeys(xcb_window_t window, const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"windowactivate", "--sync", std::to_string(window), "key",
                                       "--clearmodifiers"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    return Xdotool(arguments);
}

::testing::AssertionResult Click(xcb_window_t window, Point point, int count = 1) {
    return Xdotool({"mousemove", "--window", std::to_string(window), std::to_string(point.x),
                    std::to_string(point.y), "click", "--repeat", std::to_string(count), "--delay",
                    "80", "1"});
}

// The window's height, as xdotool tells it; 0 when it cannot.
int WindowHeight(xcb_window_t window) {
    const auto geometry =
        RunProgram({kXdotool, "getwindowgeometry", "--shell", std::to_string(window)});
    std::istringstream lines(geometry.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("HEIGHT=")) {
            return std::stoi(line.substr(7));
        }
    }
    return 0;
}

// The text that the X primary selection holds, if any.
std::optional<std::string> PrimarySelection() {
    const auto read = RunProgram({"/usr/bin/xclip", "-o", "-selection", "primary"});
    return read.status == 0 ? std::optional(read.out) : std::nullopt;
}

// The paragraph of text at that point of the window, as a person selects it with a triple click
// (message boxes let their texts be selected with the mouse).
std::string TextAt(xcb_window_t window, Point point) {
    const auto before = PrimarySelection();
    if (!Click(window, point, 3)) {
        return {};
    }
    std::optional<std::string> text;
    WaitUntil([&] {
        text = PrimarySelection();
        return text && text != before;
    });
    return text.value_or("");
}

// A program that the test started; stopped with the test if it is still running.
class Running {
public:
    Running(const std::vector<std::string>& argv, const std::filesystem::path& out)
        : pid_(StartProgram(argv, out, out.string() + ".err")) {}
    // Asked to end first, so that the session manager removes its socket.
    ~Running() {
        if (!status()) {
            ::kill(pid_, SIGTERM);
            if (!WaitUntil([this] { return status().has_value(); }, std::chrono::seconds(5))) {
                ::kill(pid_, SIGKILL);
                WaitForExit(pid_);
            }
        }
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    pid_t pid() const { return pid_; }

    // The exit status once the program has ended, or nothing while it runs.
    std::optional<int> status() {
        int raw = 0;
        if (!status_ && ::waitpid(pid_, &raw, WNOHANG) == pid_) {
            status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
        return status_;
    }

    // The exit status, or nothing when the program still runs after a generous while.
    std::optional<int> waitForEnd() {
        WaitUntil([this] { return status().has_value(); }, std::chrono::seconds(20));
        return status();
    }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// The test's own session manager (tests/session_manager.cpp), with the lines it printed.
class SessionManager {
public:
    SessionManager(const std::filesystem::path& folder, bool letsAsk)
        : log_(folder / "session-manager"), program_(Command(letsAsk), log_) {}

    // The value of SESSION_MANAGER for its clients; empty when it did not start.
    std::string address() {
        std::string found;
        WaitUntil([&] {
            const auto all = lines();
            if (!all.empty() && all.front().starts_with("listening ")) {
                found = all.front().substr(10);
            }
            return !found.empty();
        });
        return found;
    }

    std::vector<std::string> lines() const {
        std::vector<std::string> all;
        std::istringstream in(ReadFile(log_));
        for (std::string line; std::getline(in, line);) {
            all.push_back(line);
        }
        return all;
    }

    // Waits until it has printed that line.
    bool saw(const std::string& line) const {
        return WaitUntil([&] { return std::ranges::count(lines(), line) > 0; },
                         std::chrono::seconds(20));
    }

    // What it printed after the line, in order.
    std::vector<std::string> linesAfter(const std::string& line) const {
        const auto all = lines();
        const auto at = std::ranges::find(all, line);
        return at == all.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(std::next(at), all.end());
    }

    // The person logs out: the session manager asks its client to save and to quit.
    void endSession() { ::kill(program_.pid(), SIGUSR1); }

private:
    static std::vector<std::string> Command(bool letsAsk) {
        if (letsAsk) {
            return {LUNAVEL_SESSION_MANAGER};
        }
        return {LUNAVEL_SESSION_MANAGER, "--no-interaction"};
    }

    std::filesystem::path log_;
    Running program_;
};

// The real lunavel program on the test's display, with its windows.
class LunavelOnScreen {
public:
    LunavelOnScreen(XSession& session, const std::filesystem::path& folder)
        : session_(session), program_({LUNAVEL_PROGRAM}, folder / "lunavel") {
        WaitUntil([this] { return !session_.clientsOfClass("lunavel").empty(); });
        const auto windows = session_.clientsOfClass("lunavel");
        main_ = windows.empty() ? XCB_NONE : windows.front();
        if (main_ != XCB_NONE) {
            contentTop_ = WindowHeight(main_) - kContentHeight;
        }
    }

    Running& program() { return program_; }
    xcb_window_t mainWindow() const { return main_; }

    // A real click at that point of the main window's content.
    ::testing::AssertionResult click(Point point) {
        return Click(main_, {point.x, contentTop_ + point.y});
    }

    // The window of lunavel's that is shown besides those given, once one is; XCB_NONE when
    // none appears.
    xcb_window_t newWindow(const std::set<xcb_window_t>& known) {
        xcb_window_t found = XCB_NONE;
        WaitUntil(
            [&] {
                for (const auto window : session_.clientsOfClass("lunavel")) {
                    if (!known.contains(window) && session_.viewable(window)) {
                        found = window;
                        return true;
                    }
                }
                return false;
            },
            std::chrono::seconds(20));
        return found;
    }

    xcb_window_t dialog() { return newWindow({main_}); }

    bool closes(xcb_window_t window) {
        return WaitUntil([&] { return !session_.viewable(window); }, std::chrono::seconds(20));
    }

private:
    XSession& session_;
    Running program_;
    xcb_window_t main_ = XCB_NONE;
    int contentTop_ = 0;
};

// A private display, a temporary HOME and the item file's folder, for one run of lunavel.
class LunavelProgram : public ::testing::Test {
protected:
    LunavelProgram() {
        home_.setEnv("DISPLAY", session_.display());
        home_.setEnv("LC_ALL", std::nullopt);
        home_.setEnv("LC_MESSAGES", std::nullopt);
    }

    // An application of that name whose program appends `word` to the marker file.
    // An entry in `folder`, by default one that no menu shows.
    std::filesystem::path WriteApplication(const std::string& name, const std::string& word,
                                           std::filesystem::path folder = {}) {
        const auto mark = home_.root() / "mark";
        if (!std::filesystem::exists(mark)) {
            WriteMarkerScript(mark, marker());
        }
        if (folder.empty()) {
            folder = home_.root() / "apps";
        }
        const auto entry = folder / (name + ".desktop");
        WriteDesktopEntry(entry, mark.string() + " " + word);
        return entry;
    }

    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // Minimised as a person does it, and only once the window manager is done with it, so that
    // the next step does not overtake it.
    void Minimise(xcb_window_t window) {
        ASSERT_TRUE(Xdotool({"windowminimize", "--sync", std::to_string(window)}));
        ASSERT_TRUE(WaitUntil([&] { return session_.wmState(window) == kIconicState; }));
        session_.syncWithWindowManager();
    }

    static std::string Stored(const std::filesystem::path& path) {
        std::string stored;
        for (const char c : path.string()) {
            stored += c == ' ' ? std::string("\\ ") : std::string(1, c);
        }
        return stored;
    }

    static std::vector<ItemRecord> SavedItems() { return ReadItemFile().records.value(); }

    TempHome home_;
    XSession session_;
};

// Whether the window is the active one, above every other, and not minimised.
bool InFront(XSession& session, xcb_window_t window) {
    const auto stacking = session.stackingOrder();
    return session.activeWindow() == window && !stacking.empty() && stacking.back() == window &&
           session.wmState(window) == kNormalState;
}

// Starts lunavel once more: with one already running it hands over and ends at once, with 0.
::testing::AssertionResult StartsAgainAndEnds(const std::filesystem::path& out) {
    const auto begin = std::chrono::steady_clock::now();
    Running again({LUNAVEL_PROGRAM}, out);
    const auto status = again.waitForEnd();
    const auto took = std::chrono::steady_clock::now() - begin;
    if (status != 0) {
        return ::testing::AssertionFailure()
               << "the later start did not end with 0: " << ReadFile(out.string() + ".err");
    }
    // The running lunavel answers from its event loop; a start that had to wait for its reply
    // (3 s) would mean that it did not.
    if (took > std::chrono::seconds(2)) {
        return ::testing::AssertionFailure()
               << "the later start took "
               << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    }
    return ::testing::AssertionSuccess();
}

// Whether a socket is in the folder.
bool HoldsASocket(const std::filesystem::path& folder) {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        if (entry.is_socket()) {
            return true;
        }
    }
    return false;
}

// A program that ignored SIGCHLD would have every child reaped by the kernel, so that no wait of
// its own (QProcess, a helper's exit status) would ever see one end.
struct CommandLineCase {
    std::vector<std::string> arguments;
    int status;
    const char* out; // a part of what it prints on standard output
    const char* err; // all it prints on standard error
};

// Options are answered, and a start without a display said so, before any window or display.
TEST(LunavelCommandLine, AnswersWithoutADisplayOrAWindow) {
    TempHome home;
    const std::vector<CommandLineCase> cases{
        {{"--help"}, 0, "Usage: lunavel [options]", ""},
        {{"-h"}, 0, "--quit-after-show", ""},
        {{"--version"}, 0, "lunavel " LUNAVEL_VERSION "\nLicense GPL-3.0-or-later", ""},
        {{},
         1,
         "",
         "lunavel: no display to open a window on: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{LUNAVEL_PROGRAM};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        const auto run = RunProgram(argv);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_FALSE(std::filesystem::exists(home.itemFile()));
}

TEST_F(LunavelProgram, StartsWithoutIgnoringTheEndOfItsChildren) {
    ASSERT_TRUE(WriteItemFile({}));
    LunavelOnScreen lunavel(session_, home_.root());
    ASSERT_TRUE(WindowAppears("^Lunavel!$"));
    EXPECT_FALSE(Ignores(lunavel.program().pid(), SIGCHLD));
}

// A person's whole round: two applications added with "+", one through "Autre fichier…" and the
// file dialog, the other found by typing part of its name among the installed applications; one of
// them to be hidden, the list saved; at the next login the launcher starts both in list order;
// Ctrl+Q then quits at once, since nothing is left unsaved.
TEST_F(LunavelProgram, ApplicationsAddedWithPlusStartAtLoginInListOrder) {
    home_.setEnv("LANG", "fr_FR.UTF-8");
    const auto first = WriteApplication("first", "first");
    const auto second =
        WriteApplication("second app", "second", home_.home() / ".local/share/applications");
    ASSERT_TRUE(WriteItemFile({}));
    LunavelOnScreen lunavel(session_, home_.root());
    const xcb_window_t main = lunavel.mainWindow();
    ASSERT_NE(main, XCB_NONE);

    ASSERT_TRUE(lunavel.click(kAddButton));
    const xcb_window_t picker = lunavel.dialog();
    ASSERT_NE(picker, XCB_NONE) << "no list of applications";
    ASSERT_TRUE(PressKeys(picker, {"alt+a"}));
    ASSERT_TRUE(lunavel.closes(picker));
    const xcb_window_t chooser = lunavel.dialog();
    ASSERT_NE(chooser, XCB_NONE) << "no file dialog";
    ASSERT_TRUE(Xdotool({"windowactivate", "--sync", std::to_string(chooser), "type", "--delay",
                         "5", first.string()}));
    ASSERT_TRUE(PressKeys(chooser, {"Return"}));
    ASSERT_TRUE(lunavel.closes(chooser));

    ASSERT_TRUE(lunavel.click(kAddButton));
    const xcb_window_t search = lunavel.dialog();
    ASSERT_NE(search, XCB_NONE) << "no list of applications";
    ASSERT_TRUE(Xdotool(
        {"windowactivate", "--sync", std::to_string(search), "type", "--delay", "5", "SECOND"}));
    ASSERT_TRUE(PressKeys(search, {"Return"}));
    ASSERT_TRUE(lunavel.closes(search));
    ASSERT_TRUE(lunavel.click(kFirstHideBox));
    ASSERT_TRUE(lunavel.click(kSaveButton));

    const std::vector<ItemRecord> expected{{"first", Stored(first), true},
                                           {"second app", Stored(second), false}};
    EXPECT_TRUE(WaitUntil([&] { return SavedItems() == expected; }));
    EXPECT_EQ(SavedItems(), expected);

    const auto login = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(login.status, 0) << login.err;
    EXPECT_EQ(NamesInStartOrder(marker(), 2), (std::vector<std::string>{"first", "second"}));

    ASSERT_TRUE(PressKeys(main, {"ctrl+q"}));
    EXPECT_EQ(lunavel.program().waitForEnd(), 0) << "Ctrl+Q asked something or did not quit";
}

// One lunavel per session: a later start brings the running one's window to the front, minimised
// or covered, instead of opening a second window whose save would silently undo the first's.
TEST_F(LunavelProgram, ALaterStartBringsTheRunningWindowForwardAndEnds) {
    ASSERT_TRUE(WriteItemFile({}));
    LunavelOnScreen lunavel(session_, home_.root());
    const xcb_window_t main = lunavel.mainWindow();
    ASSERT_NE(main, XCB_NONE);
    ASSERT_TRUE(WaitUntil([&] { return InFront(session_, main); }));

    ASSERT_NO_FATAL_FAILURE(Minimise(main));
    ASSERT_FALSE(InFront(session_, main));
    EXPECT_TRUE(StartsAgainAndEnds(home_.root() / "second"));
    EXPECT_TRUE(WaitUntil([&] { return InFront(session_, main); })) << "the minimised window";

    Running cover({LUNAVEL_TEST_WINDOW, (home_.root() / "cover").string(), "1", "direct"},
                  home_.root() / "cover.out");
    ASSERT_TRUE(WaitUntil([&] {
        const auto active = session_.activeWindow();
        const auto stacking = session_.stackingOrder();
        return active && *active != main && !stacking.empty() && stacking.back() == *active;
    }));
    EXPECT_TRUE(StartsAgainAndEnds(home_.root() / "third"));
    EXPECT_TRUE(WaitUntil([&] { return InFront(session_, main); })) << "the covered window";

    EXPECT_FALSE(lunavel.program().status()) << "the running lunavel ended";
}

// A lunavel killed outright leaves its socket behind: the next start replaces it, opens its own
// window, and is then the one that later starts bring forward.
TEST_F(LunavelProgram, AStartAfterAKilledOneOpensItsWindow) {
    ASSERT_TRUE(WriteItemFile({}));
    const auto sockets = home_.runtime() / ("lunavel-" + std::to_string(::geteuid()));
    for (const char* run : {"killed", "next"}) {
        std::filesystem::create_directory(home_.root() / run);
    }
    {
        LunavelOnScreen killed(session_, home_.root() / "killed");
        ASSERT_NE(killed.mainWindow(), XCB_NONE);
        ::kill(killed.program().pid(), SIGKILL);
        ASSERT_TRUE(killed.program().waitForEnd());
    }
    ASSERT_TRUE(WaitUntil([&] { return session_.clientsOfClass("lunavel").empty(); }));
    ASSERT_TRUE(HoldsASocket(sockets)) << "nothing was left behind to replace";
    EXPECT_EQ(std::filesystem::status(sockets).permissions(), std::filesystem::perms::owner_all);

    LunavelOnScreen next(session_, home_.root() / "next");
    ASSERT_NE(next.mainWindow(), XCB_NONE);
    EXPECT_FALSE(next.program().status()) << "the start after the killed one ended";

    ASSERT_NO_FATAL_FAILURE(Minimise(next.mainWindow()));
    EXPECT_TRUE(StartsAgainAndEnds(home_.root() / "later"));
    EXPECT_TRUE(WaitUntil([&] { return InFront(session_, next.mainWindow()); }));
}

// How the person answers the question that the end of the session brings up.
enum class Answer {
    NothingToAsk, // no edit was made
    Save,
    DoNotSave,
    SaveButItFails,
    NotAllowedToAsk, // a forced logout: the session lets nothing be asked
};

struct Language {
    const char* lang;
    const char* question;
    const char* changedOutside;
    const char* saveFailed;
};

constexpr Language kFrench{
    "fr_FR.UTF-8", "Voulez-vous enregistrer les modifications avant de quitter ?",
    "La liste a été modifiée en dehors de Lunavel depuis son ouverture ou son dernier "
    "enregistrement.",
    "Les modifications n'ont pas pu être enregistrées. Lunavel reste ouvert pour que vous "
    "puissiez les enregistrer à nouveau."};
constexpr Language kEnglish{
    "en_US.UTF-8", "Do you want to save changes before exiting?",
    "The list was changed outside Lunavel since it was opened or last saved.",
    "Your changes could not be saved. Lunavel stays open so that you can save them again."};

struct SessionEndCase {
    const char* name;
    Language language;
    Answer answer;
    // What the session manager hears after it asked lunavel to save and quit.
    std::vector<std::string> exchange;
};

// Nothing asked: straight to the end.
const std::vector<std::string> kQuitsAtOnce{"save-yourself-done success=1", "die", "closed"};
const std::vector<std::string> kQuits{
    "interact-request normal",      "interact", "interact-done cancel=0",
    "save-yourself-done success=1", "die",      "closed"};
// Only an interaction that ends in a cancel stops a logout; a failed save alone does not.
const std::vector<std::string> kCancels{"interact-request normal", "interact",
                                        "interact-done cancel=1", "shutdown-cancelled",
                                        "save-yourself-done success=0"};

void PrintTo(const SessionEndCase& c, std::ostream* out) {
    *out << c.name;
}

class SessionEnd : public LunavelProgram, public ::testing::WithParamInterface<SessionEndCase> {
protected:
    // A tick in the first hide box, made with the keyboard: the list has the focus when the
    // window opens, Down makes the first row current and Shift+Space ticks its hide box.
    void TickFirstHideBox(LunavelOnScreen& lunavel) {
        ASSERT_TRUE(PressKeys(lunavel.mainWindow(), {"Down", "shift+space"}));
        // Input is handled in order: once the "+" pressed after them has opened its dialog, the
        // keys have been handled too, before the session manager speaks.
        ASSERT_TRUE(lunavel.click(kAddButton));
        const xcb_window_t chooser = lunavel.dialog();
        ASSERT_NE(chooser, XCB_NONE);
        ASSERT_TRUE(PressKeys(chooser, {"Escape"}));
        ASSERT_TRUE(lunavel.closes(chooser));
    }

    // A regular file where the item file's folder was: a save fails there, even as root.
    void BlockTheItemFolder() {
        std::filesystem::rename(home_.configHome(), away());
        WriteFile(home_.configHome(), "");
    }

    void UnblockTheItemFolder() {
        std::filesystem::remove(home_.configHome());
        std::filesystem::rename(away(), home_.configHome());
    }

    std::filesystem::path away() const { return home_.root() / "config-away"; }
};

TEST_P(SessionEnd, AsksAsAQuitDoesAndStopsTheLogoutOnlyToKeepEdits) {
    const SessionEndCase& c = GetParam();
    home_.setEnv("LANG", c.language.lang);
    const auto application = WriteApplication("one", "one");
    const std::vector<ItemRecord> before{{"one", Stored(application), false}};
    ASSERT_TRUE(WriteItemFile(before));
    const std::string fileBefore = ReadFile(home_.itemFile());

    SessionManager manager(home_.root(), c.answer != Answer::NotAllowedToAsk);
    const std::string address = manager.address();
    ASSERT_FALSE(address.empty()) << ReadFile(home_.root() / "session-manager.err");
    home_.setEnv("SESSION_MANAGER", address);
    LunavelOnScreen lunavel(session_, home_.root());
    ASSERT_NE(lunavel.mainWindow(), XCB_NONE);
    ASSERT_TRUE(manager.saw("registered"));

    const bool edited = c.answer != Answer::NothingToAsk;
    if (edited) {
        ASSERT_NO_FATAL_FAILURE(TickFirstHideBox(lunavel));
    }
    if (c.answer == Answer::SaveButItFails) {
        BlockTheItemFolder();
    }
    manager.endSession();

    if (edited && c.answer != Answer::NotAllowedToAsk) {
        const xcb_window_t question = lunavel.dialog();
        ASSERT_NE(question, XCB_NONE) << "no question when the session ends";
        EXPECT_EQ(TextAt(question, kMessageText), c.language.question);
        // Neither Escape nor the window manager's close answers: the question waits for Yes
        // or No. The close reaches lunavel through the window manager, so it is waited for.
        ASSERT_TRUE(PressKeys(question, {"Escape", "alt+F4"}));
        session_.syncWithWindowManager();
        // The answer to save is the default button. The triple click left the focus in the
        // text, from which Tab goes to Yes, then to No.
        ASSERT_TRUE(PressKeys(question, c.answer == Answer::DoNotSave
                                            ? std::vector<std::string>{"Tab", "Tab", "space"}
                                            : std::vector<std::string>{"Return"}));
        if (c.answer == Answer::SaveButItFails) {
            // The file put in the folder's place hides the list read at the start, so the save
            // asks first; from the text, Tab goes to Overwrite.
            const xcb_window_t outside = lunavel.newWindow({lunavel.mainWindow(), question});
            ASSERT_NE(outside, XCB_NONE) << "no question about the change on disk";
            EXPECT_EQ(TextAt(outside, kMessageText), c.language.changedOutside);
            ASSERT_TRUE(PressKeys(outside, {"Tab", "space"}));
            const xcb_window_t failure =
                lunavel.newWindow({lunavel.mainWindow(), question, outside});
            ASSERT_NE(failure, XCB_NONE) << "the failed save was not told";
            EXPECT_EQ(TextAt(failure, kMessageText), c.language.saveFailed);
            ASSERT_TRUE(PressKeys(failure, {"Return"}));
        }
    }

    ASSERT_TRUE(manager.saw(c.exchange.back()))
        << ::testing::PrintToString(manager.linesAfter("save-yourself"));
    EXPECT_EQ(manager.linesAfter("save-yourself"), c.exchange);

    switch (c.answer) {
    case Answer::NothingToAsk:
    case Answer::DoNotSave:
        EXPECT_EQ(lunavel.program().waitForEnd(), 0);
        EXPECT_EQ(ReadFile(home_.itemFile()), fileBefore);
        break;
    case Answer::Save:
    // Without a question the edits get its default answer, rather than being lost.
    case Answer::NotAllowedToAsk:
        EXPECT_EQ(lunavel.program().waitForEnd(), 0);
        EXPECT_EQ(SavedItems(), (std::vector<ItemRecord>{{"one", Stored(application), true}}));
        break;
    case Answer::SaveButItFails:
        EXPECT_EQ(ReadFile(away() / "lunavel.xql"), fileBefore);
        EXPECT_FALSE(lunavel.program().status()) << "lunavel ended with unsaved edits";
        // The edits are still there: once the folder is back, the save button writes them.
        UnblockTheItemFolder();
        ASSERT_TRUE(lunavel.click(kSaveButton));
        EXPECT_TRUE(WaitUntil([&] {
            return SavedItems() == std::vector<ItemRecord>{{"one", Stored(application), true}};
        }));
        ASSERT_TRUE(PressKeys(lunavel.mainWindow(), {"ctrl+q"}));
        EXPECT_EQ(lunavel.program().waitForEnd(), 0);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, SessionEnd,
    ::testing::Values(
        SessionEndCase{"FrenchNothingUnsaved", kFrench, Answer::NothingToAsk, kQuitsAtOnce},
        SessionEndCase{"FrenchSave", kFrench, Answer::Save, kQuits},
        SessionEndCase{"EnglishSave", kEnglish, Answer::Save, kQuits},
        SessionEndCase{"EnglishDoNotSave", kEnglish, Answer::DoNotSave, kQuits},
        SessionEndCase{"FrenchSaveFails", kFrench, Answer::SaveButItFails, kCancels},
        SessionEndCase{"EnglishSaveFails", kEnglish, Answer::SaveButItFails, kCancels},
        SessionEndCase{"EnglishNotAllowedToAsk", kEnglish, Answer::NotAllowedToAsk, kQuitsAtOnce}),
    [](const ::testing::TestParamInfo<SessionEndCase>& param) { return param.param.name; });

} // namespace
} // namespace lunavel
