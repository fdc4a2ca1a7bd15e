// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system_services.h"

#include <QDialog>
#include <QWidget>
#include <filesystem>
#include <optional>

class QLineEdit;

namespace lunavel {

// A command's name and command line, as two fields of a form, and its keeping: a command is kept
// once its line names a program that runs; otherwise the fields say why and keep what was typed.
class CommandFields : public QWidget {
    Q_OBJECT

public:
    CommandFields(const QString& name, const QString& commandLine, QWidget* parent);

    // Whether the person changed the name or the command line.
    bool Edited() const;
    // Keeps the command as an application of its own; nothing, having said why and put the cursor
    // where the fault is, when it cannot be.
    std::optional<std::filesystem::path> Keep();
    // The name as typed, without blanks at its ends.
    QString Name() const;

private:
    // Says why the command cannot be kept, then puts the cursor where the fault is.
    void Refuse(QLineEdit& field, const QString& text, const QString& detail = {});
    void RefuseCommandLine(const Error<CommandLineFault>& refusal);

    QLineEdit* nameField_ = nullptr;
    QLineEdit* commandLineField_ = nullptr;
};

// A command for the list: a name and a command line, kept as an application of its own. Add keeps
// it once the line names a program that runs; otherwise the dialog says why and stays open with
// what was typed.
class CommandDialog : public QDialog {
    Q_OBJECT

public:
    explicit CommandDialog(QWidget* parent);

    // The item of the command kept with Add; empty otherwise.
    const std::filesystem::path& item() const { return item_; }

private:
    void Btn_Add_Pressed();

    CommandFields* fields_ = nullptr;
    std::filesystem::path item_;
};

// Shows the command dialog modally: the item of the command kept, or nothing when the person
// cancelled.
std::optional<std::filesystem::path> AskForCommand(QWidget* parent);

} // namespace lunavel
