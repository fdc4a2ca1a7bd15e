// SPDX-License-Identifier: GPL-3.0-or-later
// ParseItemDocument on any bytes. A document that reads must give the same records after a save
// and a second read, as the main program's save and the launcher's read would.
#include "item_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = lunavel::ParseItemDocument(text);
    if (!parsed) {
        // A malformed file is reported with the reader's text.
        if (parsed.error().kind != lunavel::ItemFileFault::Malformed ||
            parsed.error().detail.empty()) {
            std::abort();
        }
        return 0;
    }
    const auto saved = lunavel::SerializeItemDocument(*parsed);
    const auto reread = lunavel::ParseItemDocument(saved);
    if (!reread || *reread != *parsed) {
        std::abort();
    }
    return 0;
}
