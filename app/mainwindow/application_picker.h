// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSet>
#include <QString>
#include <filesystem>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace lunavel {

// The "+" dialog: the installed applications by name and icon, found by typing part of a name,
// those in the list already marked; "Other file…" leads to the file dialog, for a program or an
// AppImage that no menu shows, and "Command…" to a command line of the person's own.
class ApplicationPicker : public QDialog {
    Q_OBJECT

public:
    // `listed`: the item identities of the rows, whose applications are marked.
    ApplicationPicker(QWidget* parent, const QSet<QString>& listed);

    // The entry of the application chosen with Add; empty otherwise.
    const std::filesystem::path& chosen() const { return chosen_; }
    // What the person asked for instead of an application of the list.
    enum class Instead { Nothing, OtherFile, Command };
    Instead instead() const { return instead_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill(const QSet<QString>& listed);
    // Shows the applications whose name holds `text`: the one of that very name first, then those
    // whose name starts with it, then the others, the first of them chosen.
    void Search(const QString& text);
    void Btn_Add_Pressed();
    void Btn_OtherFile_Pressed();
    void Btn_Command_Pressed();

    QLineEdit* searchField_ = nullptr;
    QListWidget* applicationList_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    // Each row's entry, by the index its row holds: paths are kept as the system gave them.
    std::vector<std::filesystem::path> entries_;
    std::filesystem::path chosen_;
    Instead instead_ = Instead::Nothing;
};

} // namespace lunavel
