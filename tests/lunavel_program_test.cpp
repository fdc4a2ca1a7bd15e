// The real lunavel program on a private X server with a window manager, as a person starts it.
#include "item_file.h"
#include "support/fixtures.h"
#include "support/x_session.h"
#include "system_services.h"

#include <charconv>
#include <gtest/gtest.h>
#include <signal.h>
#include <sstream>

namespace lunavel {
namespace {

using namespace lunavel::test;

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
        return RunProgram({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title})
                   .status == 0;
    });
}

// A program that ignored SIGCHLD would have every child reaped by the kernel, so that no wait of
// its own (QProcess, a helper's exit status) would ever see one end.
TEST(LunavelProgram, StartsWithoutIgnoringTheEndOfItsChildren) {
    TempHome home;
    XSession session;
    home.setEnv("DISPLAY", session.display());
    home.setEnv("QT_QPA_PLATFORM", std::nullopt);
    ASSERT_TRUE(WriteItemFile({}));
    const pid_t lunavel = StartProgram({LUNAVEL_PROGRAM}, "/dev/null", "/dev/null");
    ASSERT_TRUE(WindowAppears("^Lunavel!$"));
    EXPECT_FALSE(Ignores(lunavel, SIGCHLD));
    ::kill(lunavel, SIGTERM);
    WaitForExit(lunavel);
}

} // namespace
} // namespace lunavel
