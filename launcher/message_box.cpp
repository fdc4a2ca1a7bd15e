// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"

#include "file_io.h"
#include "helper_programs.h"
#include "system_services.h"
#include "text.h"

#include <cstdlib>
#include <unistd.h>

namespace lunavel {
namespace {

bool HasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool ShowInBox(const std::filesystem::path& launcherProgram, const std::string& text) {
    if (!HasDisplay()) {
        return false;
    }
    const auto program = FindHelperProgram(launcherProgram, kMessageProgram);
    if (!program) {
        return false;
    }
    const LaunchPlan plan{*program, {program->string(), text}, {}, {}, {}};
    const auto started = StartPlannedLaunch(plan, program->string());
    return started && WaitForExit(*started) == 0;
}

} // namespace

void ShowLauncherMessage(const std::filesystem::path& launcherProgram,
                         const std::vector<std::string>& texts) {
    // Paths may hold line ends and escape sequences: one message is one line, in a box as on a
    // terminal.
    std::string box;
    std::string lines;
    for (const auto& text : texts) {
        const auto shown = EscapeControls(text);
        box.append(box.empty() ? "" : "\n").append(shown);
        lines.append("lnvlauncher: ").append(shown).append("\n");
    }
    if (!ShowInBox(launcherProgram, box)) {
        // In one write: stdio sends an unbuffered stream out in pieces (of 128 bytes in glibc
        // 2.41), and the lines of the programs and launchers that share it would mix.
        WriteAll(STDERR_FILENO, lines);
    }
}

} // namespace lunavel
