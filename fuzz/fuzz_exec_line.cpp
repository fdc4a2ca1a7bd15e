// SPDX-License-Identifier: GPL-3.0-or-later
// SplitExecLine then ExpandFieldCodes on any bytes taken as an Exec value, and DesktopEntry::Parse
// on the same bytes taken as a whole entry, whose own Exec line goes the same way.
#include "desktop_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// A line either splits into some words or is refused with a reason; the same holds for expanding
// its field codes.
template <typename Words> bool Sound(const Words& words) {
    return words ? !words->empty() : !words.error().detail.empty();
}

void SplitAndExpand(std::string_view exec, const lunavel::FieldCodeContext& context) {
    const auto split = lunavel::SplitExecLine(exec);
    if (!Sound(split)) {
        std::abort();
    }
    if (split && !Sound(lunavel::ExpandFieldCodes(*split, context))) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SplitAndExpand(text, {"Text %c Editor", "accessories-text-editor", "/apps/100%.desktop"});

    const auto entry = lunavel::DesktopEntry::Parse(text);
    (void)entry.boolean("Hidden", false);
    (void)entry.strings("OnlyShowIn");
    SplitAndExpand(entry.string("Exec"),
                   {entry.string("Name"), entry.string("Icon"), "/e.desktop"});
    return 0;
}
