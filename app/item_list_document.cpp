// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_list_document.h"

namespace lunavel {

// Rebinds the document to another list without emitting saveOfferedChanged, even though the offer
// is withdrawn here.
void ItemListDocument::ShowIn(QTreeWidget& list) {
    rows_ = &list;
    saved_ = true;
    saveOffered_ = false;
}

void ItemListDocument::MarkEdited() {
    saved_ = false;
    // Only the first edit of a session emits the signal; later edits just clear saved_.
    if (!saveOffered_) {
        saveOffered_ = true;
        emit saveOfferedChanged(true);
    }
}

void ItemListDocument::MarkDropOfListedFilesOnly() {
    saved_ = false;
}

void ItemListDocument::MarkSaved() {
    saved_ = true;
}

void ItemListDocument::ShowRead(const ItemFileRead& read) {
    file_.Remember(read.version);
    ShowLoadedItems(*rows_, read.records ? *read.records : std::vector<ItemRecord>{});
    MarkSaved();
}

Status ItemListDocument::Save() {
    Status written = WriteRows();
    if (written) {
        // A failed write leaves saved_ as it was, so unsaved edits stay marked as such.
        MarkSaved();
    }
    return written;
}

} // namespace lunavel
