// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's message box end to end: the real lnvlauncher and lnvlauncher-message on a private
// X server, the box answered with the keyboard as a person would.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/x_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The id of the first visible window whose title matches, or nothing after a deadline.
std::string FindWindowNamed(const std::string& pattern) {
    std::string window;
    WaitUntil([&] {
        const auto search =
            RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", pattern});
        window = search.status == 0 ? search.out.substr(0, search.out.find('\n')) : "";
        return !window.empty();
    });
    return window;
}

bool Exited(pid_t pid, int& status) {
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// With nobody at the screen, every item still starts: the box comes after them, one for all the
// failures, and the launcher quits once the person has dismissed it.
TEST(LauncherMessage, EveryItemStartsBeforeTheOneBoxOfFailures) {
    TempHome home;
    XSession session;
    home.setEnv("DISPLAY", session.display());
    const auto marker = home.root() / "marker";
    WriteMarkerScript(home.root() / "after", marker);
    // Markup in a path is shown as it is: read as markup, the picture would open the FIFO and
    // block the box before it shows.
    const auto fifo = home.root() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string gone =
        "/lunavel/<img src=\"" + fifo.string() + "\"><h1>Fake</h1><a href=\"x\">gone</a>.desktop";
    ASSERT_TRUE(WriteItemFile({{"gone", gone, false},
                               {"after", (home.root() / "after").string(), false},
                               {"gone too", "/lunavel/gone-too.desktop", false}}));

    const pid_t launcher = StartProgram({LUNAVEL_LNVLAUNCHER}, "/dev/null", "/dev/null");
    ASSERT_GT(launcher, 0);
    const auto window = FindWindowNamed("^LNVLauncher$");
    ASSERT_FALSE(window.empty()) << "no message box appeared";
    EXPECT_TRUE(WaitForFile(marker)) << "the item after a failure starts while the box is open";
    int status = 0;
    EXPECT_FALSE(Exited(launcher, status)) << "the launcher waits for the box";

    const auto key = RunProgram({"/usr/bin/xdotool", "windowactivate", "--sync", window, "key",
                                 "--clearmodifiers", "Return"});
    ASSERT_EQ(key.status, 0) << key.err;
    EXPECT_TRUE(WaitUntil([&] { return Exited(launcher, status); }))
        << "a second box for the second failure";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
} // namespace lunavel
