// LNVLauncher: opens the applications of the item file in order, then quits.
#include "helper_programs.h"
#include "launcher_run.h"
#include "message_box.h"
#include "system_services.h"

#include <iostream>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view kUsage = R"(Usage: lnvlauncher [--dry-run | --help | --version]

Opens every application of Lunavel's list, in order, then quits.

  --dry-run   print what would be started, one line per item, and start nothing
  --help      show this help
  --version   show the version
)";

std::filesystem::path OwnExecutable() {
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view option = argc > 1 ? argv[1] : "";
    const auto self = OwnExecutable();
    if (argc > 2 ||
        (!option.empty() && option != "--dry-run" && option != "--help" && option != "--version")) {
        std::cerr << "lnvlauncher: unknown option\n" << kUsage;
        return 2;
    }
    if (option == "--help") {
        std::cout << kUsage;
        return 0;
    }
    if (option == "--version") {
        std::cout << "lnvlauncher " LNVLAUNCHER_VERSION "\n";
        return 0;
    }
    if (option == "--dry-run") {
        return lunavel::DryRun(std::cout, std::cerr, self);
    }
    if (const auto hider = lunavel::FindHelperProgram(self, lunavel::kWindowHiderProgram)) {
        lunavel::SetWindowHiderProgram(*hider);
    }
    return lunavel::RunLauncher(
        [&self](const std::string& text) { lunavel::ShowLauncherMessage(self, text); }, self);
}
