// SPDX-License-Identifier: GPL-3.0-or-later
#include "known_item_file.h"

#include "file_io.h"

#include <cerrno>
#include <string>
#include <unistd.h>

namespace lunavel {

Status KnownItemFile::Write(const std::vector<ItemRecord>& records) {
    // The version of the bytes written, not of a second read: a change made right after the
    // write must not be taken for Lunavel's own.
    if (Status storable = CheckStoredPaths(records); !storable) {
        return storable;
    }
    const std::string document = SerializeItemDocument(records);
    Status written = WriteItemDocument(document);
    if (written) {
        known_ = ItemFileVersion::Of(document);
    }
    return written;
}

Status KnownItemFile::Restore(const std::optional<std::string>& contents) {
    if (contents) {
        Status written = WriteItemDocument(*contents);
        if (written) {
            known_ = ItemFileVersion::Of(*contents);
        }
        return written;
    }
    const auto location = ItemFileLocation();
    if (location && ::unlink(location->c_str()) != 0 && errno != ENOENT) {
        return Failure(location->string() + " cannot be deleted: " + ErrnoText(errno) + ".");
    }
    known_ = ItemFileVersion();
    return {};
}

bool KnownItemFile::ChangedElsewhere() const {
    const auto now = CurrentItemFileVersion();
    return now && *now != known_;
}

} // namespace lunavel
