// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal entries in a real terminal: xterm, as Debian's x-terminal-emulator, on a private X
// server.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/x_session.h"
#include "system_services.h"

#include <functional>
#include <gtest/gtest.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

constexpr const char* kXterm = "/usr/bin/xterm";

// The launcher at login and a double click in the main window share the launch: each starts the
// entry's command on a terminal, with its arguments as they were.
TEST(RealTerminal, RunsATerminalEntrysCommandOnATerminal) {
    if (!std::filesystem::exists(kXterm)) {
        GTEST_SKIP() << "xterm is not installed; scripts/setup --tests installs it";
    }
    TempHome home;
    XSession session(XSession::WindowManager::None);
    home.setEnv("DISPLAY", session.display());
    const auto bin = home.root() / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(kXterm, bin / "x-terminal-emulator");
    home.setEnv("PATH", bin.string() + ":/usr/bin:/bin");
    const auto marker = home.root() / "marker";
    const auto part = home.root() / "marker.part";
    WriteScript(home.root() / "show", "{ tty; printf '%s\\n' \"$1\"; } > '" + part.string() +
                                          "' && mv '" + part.string() + "' '" + marker.string() +
                                          "'");
    const auto entry = home.root() / "show.desktop";
    WriteDesktopEntry(entry, "\"" + (home.root() / "show").string() + "\" \"an argument\"",
                      "Terminal=true\n");
    ASSERT_TRUE(WriteItemFile({{"show", entry.string(), false}}));
    // Else the launcher would wait for a person to dismiss its message.
    const auto planned = PlanLaunch(entry);
    ASSERT_TRUE(planned) << planned.error().detail;

    const struct {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"the launcher",
         [] {
             const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
             EXPECT_EQ(run.status, 0) << run.err;
         }},
        {"a double click",
         [&entry] {
             const auto launched = LaunchApplication(entry, LaunchMode::Plain);
             ASSERT_TRUE(launched) << launched.error().detail;
             // The terminal closes once the command ends.
             EXPECT_EQ(WaitForExit(*launched), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(marker);
        c.start();
        ASSERT_TRUE(WaitForFile(marker));
        const auto shown = ReadFile(marker);
        EXPECT_TRUE(shown.starts_with("/dev/pts/")) << shown;
        EXPECT_TRUE(shown.ends_with("\nan argument\n")) << shown;
    }
}

} // namespace
} // namespace lunavel
