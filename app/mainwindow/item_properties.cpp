// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_properties.h"

#include "command_dialog.h"
#include "system_services.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lunavel {
namespace {

// The command line a command item runs, as the person would write it; empty when its entry
// cannot be read any more, so that a new line can be written.
QString CommandLineOf(const ItemRecord& record) {
    // The stored path is in escaped form, so it is unescaped before it is split into words.
    // Btn_OK_Pressed goes the other way with EscapeStoredPath when it stores a new path.
    const auto words = CommandWords(UnescapeStoredPath(record.path));
    return words ? QString::fromStdString(CommandLineText(*words)) : QString();
}

} // namespace

ItemPropertiesDialog::ItemPropertiesDialog(const ItemRecord& record, QWidget* parent)
    : QDialog(parent), record_(record) {
    setObjectName(QStringLiteral("ItemProperties"));
    setWindowTitle(tr("Properties of %1").arg(QString::fromStdString(record.appname)));
    auto* layout = new QVBoxLayout(this);
    // For other items command_ stays null, and that null is what the focus choice below and
    // Btn_OK_Pressed test.
    if (IsCommandItem(UnescapeStoredPath(record.path))) {
        command_ = new CommandFields(QString::fromStdString(record.appname),
                                     CommandLineOf(record), this);
        layout->addWidget(command_);
    }
    auto* options = new QFormLayout;
    hideBox_ = new QCheckBox(tr("&Hide its windows when it opens"), this);
    hideBox_->setObjectName(QStringLiteral("PropertyHide"));
    hideBox_->setChecked(record.masked);
    delayField_ = new QSpinBox(this);
    delayField_->setObjectName(QStringLiteral("PropertyDelay"));
    // The range is set before the value, because a new spin box ends at 99 and would cut a longer
    // delay down to that. A stored delay above the maximum is shown as the maximum, and OK then
    // stores that.
    delayField_->setRange(0, kMaxItemDelaySeconds);
    delayField_->setValue(record.delaySeconds);
    delayField_->setSuffix(tr(" s", "seconds"));
    delayField_->setAccessibleName(tr("Delay before it opens, in seconds"));
    waitBox_ = new QCheckBox(tr("&Wait for its window before opening the next"), this);
    waitBox_->setObjectName(QStringLiteral("PropertyWait"));
    waitBox_->setChecked(record.waitForWindow);
    auto* waitNote = new QLabel(tr("The items after it open once its first window is there, or "
                                   "after 10 seconds."),
                                this);
    waitNote->setWordWrap(true);
    options->addRow(hideBox_);
    options->addRow(tr("&Delay before it opens:"), delayField_);
    options->addRow(waitBox_);
    options->addRow(waitNote);
    layout->addLayout(options);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    QPushButton* ok = buttons->addButton(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    ok->setDefault(true);
    layout->addWidget(buttons);
    // OK goes to a handler of its own and not straight to accept(), because keeping a changed
    // command can fail and the dialog must then stay open.
    connect(ok, &QPushButton::clicked, this, &ItemPropertiesDialog::Btn_OK_Pressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (command_ != nullptr) {
        command_->setFocus();
    } else {
        hideBox_->setFocus();
    }
}

void ItemPropertiesDialog::Btn_OK_Pressed() {
    // A changed command is kept as a new entry: until the list is saved, the login still runs
    // the one the saved list names.
    if (command_ != nullptr && command_->Edited()) {
        const auto kept = command_->Keep();
        if (!kept) {
            return;
        }
        record_.appname = StorableName(command_->Name().toStdString());
        record_.path = EscapeStoredPath(kept->string());
    }
    record_.masked = hideBox_->isChecked();
    record_.delaySeconds = delayField_->value();
    record_.waitForWindow = waitBox_->isChecked();
    accept();
}

std::optional<ItemRecord> AskForItemProperties(const ItemRecord& record, QWidget* parent) {
    ItemPropertiesDialog dialog(record, parent);
    // Comparing whole records makes OK without a change the same as Cancel. A delay set from 5 to
    // 8 and back to 5 gives nothing, so Window1 does not mark the list as edited.
    if (dialog.exec() != QDialog::Accepted || dialog.record() == record) {
        return std::nullopt;
    }
    // record() refers to a member of the local dialog, so the result takes a copy before the
    // dialog is destroyed.
    return dialog.record();
}

} // namespace lunavel
