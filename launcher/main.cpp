// SPDX-License-Identifier: GPL-3.0-or-later
// LNVLauncher: opens the applications of the item file in order, then quits.
#include "launcher_run.h"
#include "message_box.h"
#include "text.h"

#include <climits>
#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace {

// In English, as the output of --dry-run: both are for terminals and scripts, not for the person
// at login. Through stdio rather than iostream, whose set-up would cost every login a fifth of a
// millisecond.
constexpr const char* kUsage = R"(Usage: lnvlauncher [--dry-run | --help | --version]

Opens every application of Lunavel's list, in order, then quits.

  --dry-run   print what would be started, one line per item, and start nothing
  --help      show this help
  --version   show the version
)";

std::filesystem::path OwnExecutable() {
    char path[PATH_MAX];
    const auto length = ::readlink("/proc/self/exe", path, sizeof path);
    return length > 0 && length < static_cast<ssize_t>(sizeof path)
               ? std::filesystem::path(std::string(path, static_cast<std::size_t>(length)))
               : std::filesystem::path();
}

void PrintLine(std::FILE* to, const std::string& line) {
    std::fputs(line.c_str(), to);
    std::fputc('\n', to);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view option = argc > 1 ? argv[1] : "";
    const auto self = OwnExecutable();
    if (argc > 2 ||
        (!option.empty() && option != "--dry-run" && option != "--help" && option != "--version")) {
        std::fprintf(stderr, "lnvlauncher: unknown option\n%s", kUsage);
        return 2;
    }
    if (option == "--help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (option == "--version") {
        std::fputs("lnvlauncher " LNVLAUNCHER_VERSION "\n", stdout);
        std::fputs(lunavel::kLicenceNotice, stdout);
        return 0;
    }
    if (option == "--dry-run") {
        return lunavel::DryRun([](const std::string& line) { PrintLine(stdout, line); },
                               [](const std::string& line) { PrintLine(stderr, line); }, self);
    }
    lunavel::UsePersonsLanguage();
    return lunavel::RunLauncher(
        [&self](const std::vector<std::string>& texts) {
            lunavel::ShowLauncherMessage(self, texts);
        },
        self);
}
