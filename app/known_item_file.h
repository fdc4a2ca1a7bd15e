// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"
#include "status.h"

#include <optional>
#include <string>
#include <vector>

namespace lunavel {

// The item file as Lunavel last read or wrote it. Every save of both windows goes through here,
// so that the main window's save can tell another program's change from Lunavel's own.
class KnownItemFile {
public:
    // What the start or a reload read.
    void Remember(const ItemFileVersion& read) { known_ = read; }
    // Writes the records to the item file; once written, they are what Lunavel knows of it.
    Status Write(const std::vector<ItemRecord>& records);
    // Whether the file differs now from what Lunavel last read or wrote; false when it has no
    // location, where no save can write either.
    bool ChangedElsewhere() const;
    // Puts back the file as it was before Lunavel wrote it: these bytes, or no file at all.
    Status Restore(const std::optional<std::string>& contents);

private:
    ItemFileVersion known_;
};

} // namespace lunavel
