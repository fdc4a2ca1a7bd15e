// SPDX-License-Identifier: GPL-3.0-or-later
// IconThemeCache::Parse on any bytes, then look-ups in what it gives: an icon-theme.cache comes
// from any icon theme a person installs, in their own folder too.
#include "icon_theme.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto cache = lunavel::IconThemeCache::Parse(bytes);
    if (!cache) {
        return 0;
    }
    // Names and directories of a real theme, and some made of the bytes themselves.
    const std::string_view tail(bytes.data() + size / 2, size - size / 2);
    for (const std::string_view directory : {std::string_view("16x16/apps"),
                                             std::string_view("scalable/apps"), tail}) {
        for (const std::string_view file :
             {std::string_view("text-editor.png"), std::string_view("a.svg"),
              std::string_view(".xpm"), tail}) {
            (void)cache->Has(directory, file);
        }
    }
    return 0;
}
