// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QSpinBox;

namespace lunavel {

class CommandFields;

// The options of one item: hide, a delay before it opens, and whether the items after it wait
// for its first window; for a command the person wrote, its name and command line as well. OK
// keeps them once a changed command has been kept; Cancel leaves the item as it was.
class ItemPropertiesDialog : public QDialog {
    Q_OBJECT

public:
    ItemPropertiesDialog(const ItemRecord& record, QWidget* parent);

    // The item as OK left it.
    const ItemRecord& record() const { return record_; }

private:
    void Btn_OK_Pressed();

    ItemRecord record_;
    CommandFields* command_ = nullptr; // only for a command
    QCheckBox* hideBox_ = nullptr;
    QSpinBox* delayField_ = nullptr;
    QCheckBox* waitBox_ = nullptr;
};

// Shows the item's options modally: the item as the person changed it, or nothing when they
// cancelled or changed nothing.
std::optional<ItemRecord> AskForItemProperties(const ItemRecord& record, QWidget* parent);

} // namespace lunavel
