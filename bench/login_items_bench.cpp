// SPDX-License-Identifier: GPL-3.0-or-later
// The setup wizard's import without its window: the desktop's startup applications read, each
// resolved to a file that outlives its removal, with the display name, type and stored path that
// its row shows. One pass, in a fresh process per run, as the wizard does it once.
#include "item_file.h"
#include "system_services.h"

#include <cstdio>

int main() {
    const auto items = lunavel::SnapshotLoginItems(lunavel::OpenLoginItemsList());
    if (!items) {
        std::fprintf(stderr, "bench_login_items: %s\n", items.error().detail.c_str());
        return 1;
    }
    std::size_t rows = 0;
    std::size_t characters = 0;
    for (const auto& item : *items) {
        const auto file = lunavel::ResolveLoginItem(item);
        if (!file) {
            std::fprintf(stderr, "bench_login_items: %s\n", file.error().detail.c_str());
            return 1;
        }
        characters += lunavel::ApplicationDisplayName(*file).size() +
                      lunavel::EscapeStoredPath(file->string()).size() +
                      (lunavel::IsApplication(*file) ? 1 : 0);
        ++rows;
    }
    std::printf("%zu rows, %zu characters\n", rows, characters);
    return 0;
}
