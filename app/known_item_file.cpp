#include "known_item_file.h"

#include <string>

namespace lunavel {

Status KnownItemFile::Write(const std::vector<ItemRecord>& records) {
    // The version of the bytes written, not of a second read: a change made right after the
    // write must not be taken for Lunavel's own.
    const std::string document = SerializeItemDocument(records);
    Status written = WriteItemDocument(document);
    if (written) {
        known_ = ItemFileVersion::Of(document);
    }
    return written;
}

bool KnownItemFile::ChangedElsewhere() const {
    const auto now = CurrentItemFileVersion();
    return now && *now != known_;
}

} // namespace lunavel
