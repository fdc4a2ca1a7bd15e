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

CommandDialog::CommandDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CommandDialog"));
    setWindowTitle(tr("Add a command"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    nameField_ = new QLineEdit(this);
    nameField_->setObjectName(QStringLiteral("CommandName"));
    nameField_->setAccessibleName(tr("Name"));
    commandLineField_ = new QLineEdit(this);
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
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    QPushButton* add = buttons->addButton(tr("Add"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QStringLiteral("Btn_Add"));
    add->setDefault(true);
    layout->addLayout(fields);
    layout->addWidget(note);
    layout->addWidget(buttons);

    connect(add, &QPushButton::clicked, this, &CommandDialog::Btn_Add_Pressed);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    nameField_->setFocus();
}

void CommandDialog::Btn_Add_Pressed() {
    const QString name = nameField_->text().trimmed();
    if (name.isEmpty()) {
        Refuse(*nameField_, tr("Please give the command a name."));
        return;
    }
    const auto words = ReadCommandLine(commandLineField_->text().toStdString());
    if (!words) {
        RefuseCommandLine(words.error());
        return;
    }
    const auto saved = SaveCommand(StorableName(name.toStdString()), *words);
    if (!saved) {
        Refuse(*commandLineField_, tr("The command could not be kept."),
               QString::fromStdString(EscapeControls(saved.error().detail)));
        return;
    }
    item_ = *saved;
    accept();
}

void CommandDialog::RefuseCommandLine(const Error<CommandLineFault>& refusal) {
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
        break;
    }
    Refuse(*commandLineField_, tr("This program cannot be found."), program);
}

void CommandDialog::Refuse(QLineEdit& field, const QString& text, const QString& detail) {
    ShowPlainMessage(this, text, detail);
    field.setFocus();
}

std::optional<std::filesystem::path> AskForCommand(QWidget* parent) {
    CommandDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.item();
}

} // namespace lunavel
