// SPDX-License-Identifier: GPL-3.0-or-later
#include "command_dialog.h"

#include "item_file.h"
#include "plain_message_box.h"
#include "system_services.h"
#include "text.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lunavel {

// Turns a typed name and command line into a saved item, through a two-field form and a modal
// dialog around it. The Add button calls Keep, which checks the name, splits the line into words
// and saves them, stopping at the first step that fails. A failure shows a message and gives back
// nothing, so the dialog stays open with the text as typed. On success the dialog stores the
// item's path before it closes, and AskForCommand reads it once exec returns.
CommandFields::CommandFields(const QString& name, const QString& commandLine, QWidget* parent)
    : QWidget(parent) {
    auto* fields = new QFormLayout(this);
    fields->setContentsMargins(0, 0, 0, 0);
    nameField_ = new QLineEdit(name, this);
    nameField_->setObjectName(QStringLiteral("CommandName"));
    nameField_->setAccessibleName(tr("Name"));
    commandLineField_ = new QLineEdit(commandLine, this);
    commandLineField_->setObjectName(QStringLiteral("CommandLine"));
    commandLineField_->setAccessibleName(tr("Command line"));
    commandLineField_->setMinimumWidth(360);
    fields->addRow(tr("&Name:"), nameField_);
    fields->addRow(tr("&Command line:"), commandLineField_);
    auto* note = new QLabel(tr("The program, then its arguments, separated by spaces. Put an "
                               "argument that holds spaces in double quotes. The line runs as "
                               "it is written, without a shell."),
                            this);
    note->setObjectName(QStringLiteral("CommandNote"));
    note->setWordWrap(true);
    fields->addRow(note);
    setFocusProxy(nameField_);
}

bool CommandFields::Edited() const {
    // The flag records editing, not a difference of text: a letter typed and deleted again counts,
    // while the values given to the constructor do not.
    return nameField_->isModified() || commandLineField_->isModified();
}

QString CommandFields::Name() const {
    return nameField_->text().trimmed();
}

std::optional<std::filesystem::path> CommandFields::Keep() {
    // Tested after trimming, so a name of blanks alone is refused. With both fields empty, only
    // the name is complained of.
    if (Name().isEmpty()) {
        Refuse(*nameField_, tr("Please give the command a name."));
        return std::nullopt;
    }
    const auto words = ReadCommandLine(commandLineField_->text().toStdString());
    if (!words) {
        RefuseCommandLine(words.error());
        return std::nullopt;
    }
    const auto saved = SaveCommand(StorableName(Name().toStdString()), *words);
    if (!saved) {
        Refuse(*commandLineField_, tr("The command could not be kept."),
               QString::fromStdString(EscapeControls(saved.error().detail)));
        return std::nullopt;
    }
    return *saved;
}

void CommandFields::RefuseCommandLine(const Error<CommandLineFault>& refusal) {
    const QString program = QString::fromStdString(EscapeControls(refusal.detail));
    switch (refusal.kind) {
    case CommandLineFault::Empty:
        Refuse(*commandLineField_, tr("Please type the command line: the program to run, then "
                                      "its arguments."));
        return;
    case CommandLineFault::UnclosedQuote:
        Refuse(*commandLineField_, tr("A double quote of the command line is not closed."));
        return;
    case CommandLineFault::RelativeProgram:
        Refuse(*commandLineField_,
               tr("Please name the program alone, or by its full path starting with /."), program);
        return;
    case CommandLineFault::ProgramNotFound:
        // Leaving the switch instead of returning makes the message below it the fallback for a
        // kind that has no case here.
        break;
    }
    Refuse(*commandLineField_, tr("This program cannot be found."), program);
}

void CommandFields::Refuse(QLineEdit& field, const QString& text, const QString& detail) {
    ShowPlainMessage(window(), text, detail);
    field.setFocus();
}

CommandDialog::CommandDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommandDialog"));
    setWindowTitle(tr("Add a command"));
    auto* layout = new QVBoxLayout(this);
    fields_ = new CommandFields({}, {}, this);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    QPushButton* add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("Btn_Add"));
    // Enter in either field presses Add, as a line edit leaves that key to the dialog's default
    // button.
    add->setDefault(true);
    layout->addWidget(fields_);
    layout->addWidget(buttons);

    // The button box's accepted signal stays unconnected: it would close the dialog even when Keep
    // refuses the command.
    connect(add, &QPushButton::clicked, this, &CommandDialog::Btn_Add_Pressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fields_->setFocus();
}

void CommandDialog::Btn_Add_Pressed() {
    if (const auto kept = fields_->Keep()) {
        // Set before accept, which ends the exec that AskForCommand waits in.
        item_ = *kept;
        accept();
    }
}

std::optional<std::filesystem::path> AskForCommand(QWidget* parent) {
    CommandDialog dialog(parent);
    // Escape and closing the window end here too, as both reject a QDialog.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The path is copied into the result before the local dialog, which owns it, is destroyed.
    return dialog.item();
}

} // namespace lunavel
