// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes taken as an autostart entry: evaluated for a desktop, then turned off with Hidden=true
// as the wizard turns entries off. The result must read as hidden, and a valid entry must keep
// every other key it had.
#include "autostart.h"
#include "desktop_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entry = lunavel::DesktopEntry::Parse(text);
    const lunavel::AutostartContext context{
        {"ubuntu", "GNOME"}, [](const std::string& program) { return program.size() % 2 == 0; }};
    (void)lunavel::EvaluateAutostartEntry("entry.desktop", entry, context);

    const auto hidden =
        lunavel::DesktopEntry::Parse(lunavel::SetDesktopEntryKey(text, "Hidden", "true"));
    if (!hidden.hasGroup() || !hidden.boolean("Hidden", false)) {
        std::abort();
    }
    if (entry.hasGroup()) {
        for (const char* key : {"Type", "Name", "Exec", "TryExec", "OnlyShowIn", "NotShowIn",
                                "NoDisplay", "X-GNOME-Autostart-enabled", "Hidden[fr]"}) {
            if (hidden.raw(key) != entry.raw(key)) {
                std::abort();
            }
        }
    }
    return 0;
}
