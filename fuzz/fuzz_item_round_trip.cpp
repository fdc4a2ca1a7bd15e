// SPDX-License-Identifier: GPL-3.0-or-later
// Records of any bytes, as the main window and the wizard hand them to the writer. Whatever list
// the writer accepts must read back as the same records, each name without the characters that the
// writer drops, and saving what was read must give the same text again.
#include "item_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

namespace {

// Enough records to put several side by side, few enough to keep each run short.
constexpr std::size_t kMaxRecords = 16;

std::vector<lunavel::ItemRecord> RecordsOf(FuzzedDataProvider& input) {
    std::vector<lunavel::ItemRecord> records;
    while (input.remaining_bytes() > 0 && records.size() < kMaxRecords) {
        lunavel::ItemRecord record;
        record.masked = input.ConsumeBool();
        record.enabled = input.ConsumeBool();
        record.waitForWindow = input.ConsumeBool();
        // Beyond both ends, which the writer clamps.
        record.delaySeconds = input.ConsumeIntegralInRange(-1, lunavel::kMaxItemDelaySeconds + 1);
        record.appname = input.ConsumeRandomLengthString();
        record.path = input.ConsumeRandomLengthString();
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto records = RecordsOf(input);
    if (!lunavel::CheckStoredPaths(records)) {
        return 0;
    }
    auto expected = records;
    for (auto& record : expected) {
        record.appname = lunavel::StorableName(record.appname);
        record.delaySeconds = lunavel::ClampedDelay(record.delaySeconds);
    }
    const auto saved = lunavel::SerializeItemDocument(records);
    const auto read = lunavel::ParseItemDocument(saved);
    if (!read || *read != expected) {
        std::abort();
    }
    if (lunavel::SerializeItemDocument(*read) != saved) {
        std::abort();
    }
    return 0;
}
