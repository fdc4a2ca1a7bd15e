#include "message_box.h"

#include "helper_programs.h"
#include "system_services.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <sys/wait.h>

namespace lunavel {
namespace {

bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool ExitedCleanly(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ShowInBox(const std::filesystem::path& launcherProgram, const std::string& text) {
    if (!HasDisplay()) {
        return false;
    }
    const auto program = FindHelperProgram(launcherProgram, kMessageProgram);
    if (!program) {
        return false;
    }
    const LaunchPlan plan{*program, {program->string(), text}, {}};
    const auto started = StartPlannedLaunch(plan, program->string(), kLaunchPlain);
    return started && ExitedCleanly(started.pid);
}

} // namespace

void ShowLauncherMessage(const std::filesystem::path& launcherProgram, const std::string& text) {
    if (!ShowInBox(launcherProgram, text)) {
        std::cerr << "lnvlauncher: " << text << '\n';
    }
}

} // namespace lunavel
