// SPDX-License-Identifier: GPL-3.0-or-later
// Opens one item as the main window's double click does, and prints the started program's pid:
// the tests run it where the main window cannot go, under a user manager of their own.
#include "system_services.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: launch_application ITEM\n", stderr);
        return 2;
    }
    const auto launched = lunavel::LaunchApplication(argv[1], lunavel::LaunchMode::Plain);
    if (!launched) {
        std::fprintf(stderr, "%s\n", launched.error().detail.c_str());
        return 1;
    }
    std::printf("%d\n", static_cast<int>(*launched));
    return 0;
}
