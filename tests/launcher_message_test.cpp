// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's message box end to end: the real lnvlauncher and lnvlauncher-message on a private
// X server, the box answered with the keyboard as a person would.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/x_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace lunavel {
namespace {

using namespace lunavel::test;
using namespace std::chrono_literals;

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

TEST(LauncherMessage, TheNextItemWaitsUntilThePersonDismissesTheBox) {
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
    ASSERT_TRUE(
        WriteItemFile({{"gone", gone, false}, {"after", (home.root() / "after").string(), false}}));

    const pid_t launcher = StartProgram({LUNAVEL_LNVLAUNCHER}, "/dev/null", "/dev/null");
    ASSERT_GT(launcher, 0);
    const auto window = FindWindowNamed("^LNVLauncher$");
    ASSERT_FALSE(window.empty()) << "no message box appeared";

    std::this_thread::sleep_for(300ms);
    int status = 0;
    EXPECT_FALSE(Exited(launcher, status)) << "the launcher waits for the box";
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the next item waits for the box";

    const auto key = RunProgram({"/usr/bin/xdotool", "windowactivate", "--sync", window, "key",
                                 "--clearmodifiers", "Return"});
    ASSERT_EQ(key.status, 0) << key.err;
    WaitUntil([&] { return Exited(launcher, status); });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(WaitForFile(marker));
}

} // namespace
} // namespace lunavel
