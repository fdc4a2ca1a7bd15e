// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"
#include "known_item_file.h"
#include "mainwindow/item_list.h"
#include "status.h"

#include <QObject>
#include <QPointer>
#include <QTreeWidget>

namespace lunavel {

// The list being edited: its rows, which the main window shows and the wizard fills, whether they
// hold edits not saved yet, and the item file they are read from and written to. App owns the one
// document of the run and hands it to both windows.
//
// Its unsaved state reads like the main window's rules: an edit leaves the list unsaved and offers
// saving from then on; a drop of files that were all listed already leaves it unsaved without
// offering a save; a save or a reload makes it saved, and saving stays offered.
class ItemListDocument : public QObject {
    Q_OBJECT

public:
    // The rows are those of `list`, a new editing session: saved, no save offered yet.
    void ShowIn(QTreeWidget& list);
    // The list showing the rows. Only valid once ShowIn was called.
    QTreeWidget& Rows() const { return *rows_; }

    // No edit is unsaved.
    bool Saved() const { return saved_; }
    // An edit: unsaved, and saving offered from now on (saveOfferedChanged).
    void MarkEdited();
    void MarkDropOfListedFilesOnly();
    void MarkSaved();

    // Puts a read list's records in the rows and remembers what was read; saved.
    void ShowRead(const ItemFileRead& read);
    // Writes the rows to the item file without changing the unsaved state: the wizard's writes.
    Status WriteRows() { return WriteItemRows(*rows_, file_); }
    // Writes the rows; once written, saved.
    Status Save();

    // What Lunavel knows of the item file, through which every write goes.
    KnownItemFile& File() { return file_; }

signals:
    void saveOfferedChanged(bool offered);

private:
    QPointer<QTreeWidget> rows_;
    KnownItemFile file_;
    bool saved_ = true;
    bool saveOffered_ = false; // once the first edit is made, for the rest of the session
};

} // namespace lunavel
