// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"
#include "system_services.h"

#include <QList>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QProcess;
class QPushButton;

namespace lunavel {

class ApplicationPicker;
class ItemListDocument;
class ItemListBox;

// How a save that the person asked for ended, when it did not fail.
enum class SaveEnd {
    Saved,
    Reloaded, // the rows are the item file's again, the edits dropped as the person chose
    Kept,     // nothing written: the edits stay unsaved
};

// The main window: the list of items opened at login. One for the run.
class Window1 : public QWidget {
    Q_OBJECT

public:
    // The main window, created on first use and kept until the application object ends.
    static Window1& Instance();
    ~Window1() override;

    ItemListBox& ListBox1() const { return *listBox1_; }
    // The area below the menu bar, 700 by 380, in which the controls sit.
    QWidget& Content() const { return *content_; }

    // A press in a cell of the list: "—" can remove once the list holds rows.
    void ListBox1_CellPressed(int row, int column);
    // An on box or a hide box ticked or unticked: the list now differs from the item file.
    void ListBox1_CellAction(int row, int column);
    // Files dropped on the list: each application not listed yet gets a row at the end.
    void ListBox1_DropObject(const QList<QUrl>& files);
    // Opens the application of the selected row, never hidden.
    void ListBox1_DoublePressed();
    // "+": one application chosen among the installed ones, any file in a file dialog, or a
    // command the person writes.
    void BevelButton1_Pressed();
    // "—": removes the selected row.
    void BevelButton2_Pressed();
    // "↑" and "↓": move the selected row one place up or down.
    void BevelButton3_Pressed();
    void BevelButton4_Pressed();
    // "…", Enter on a row, or the row's menu: the selected item's options.
    void BevelButton5_Pressed();
    void Btn_SaveItems_Pressed();
    void Btn_OpenSysPrefs_Pressed();
    // Shown while Lunavel's GNOME Shell extension is off: turns it on, then asks again.
    void Btn_TurnOnHiding_Pressed();

    // Writes the rows to the item file; once written, the list holds no unsaved edit.
    Status SaveItems();
    // The save of the Save button and of the quit question: when another program changed the
    // item file since Lunavel last read or wrote it, the person first chooses to reload it, to
    // overwrite it or to keep the edits unsaved.
    Result<SaveEnd> SaveItemsAskingFirst();

protected:
    // Closing the main window ends the program, after the quit confirmation.
    void closeEvent(QCloseEvent* event) override;
    // A new interface language: the controls take their texts again.
    void changeEvent(QEvent* event) override;

private:
    explicit Window1(ItemListDocument& document);

    enum class OutsideChange { Reload, Overwrite, Cancel };
    enum class Candidate {
        Listed,
        NotApplication,
        HoldsBackslash,
        HoldsUnsavableCharacter,
        Application
    };
    struct Weighing {
        Candidate candidate;
        QString detail; // what a refusal shows below its message
    };

    void BuildMenuBarAndContent();
    void BuildLayout();
    void ConnectHandlers();
    void Label1_Opening();
    void Label3_Opening();
    // Asks the window hider, in the background, whether this session can hide windows; once more
    // a moment later when `again` and the answer is that the extension works from the next login,
    // for a shell that is still loading the extension just turned on.
    void ProbeHiding(bool again = false);
    // Beside the hide boxes, why they hide nothing here; nothing where they work.
    void ShowHidingNote();
    void CentreOnScreen();
    // The person changed the list: it now differs from the item file.
    void ListEdited();
    // "↑" and "↓" can be pressed when the current row can go that way, "…" when there is one.
    void UpdateRowButtons();
    OutsideChange AskAboutOutsideChange();
    // The item that the picker's answer leads to: its application, a file of the file dialog, or
    // a new command; nothing when the person cancelled.
    std::optional<std::filesystem::path> ChosenItem(const ApplicationPicker& picker);
    // Replaces the rows by the item file's list; false, having said why, when it cannot be read.
    bool ReloadItems();
    // Whether the file can be added; an application is counted as listed from then on.
    Weighing Weigh(const std::filesystem::path& file, QSet<QString>& listed);
    static QString RefusalText(Candidate candidate, bool chosen);
    void ShowRefusals(const std::vector<Weighing>& refused, bool chosen);
    void ShowMessage(const QString& text, const QString& detail = {});
    void ShowMessage(const QString& text, const QStringList& details);

    // The list edited here, which the wizard edits too.
    ItemListDocument& document_;
    QWidget* content_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QLabel* labelHidingNote_ = nullptr;
    QProcess* hidingProbe_ = nullptr; // while it runs
    HidingHere hiding_ = HidingHere::Available;
    ItemListBox* listBox1_ = nullptr;
    QPushButton* bevelButton1_ = nullptr;
    QPushButton* bevelButton2_ = nullptr;
    QPushButton* bevelButton3_ = nullptr;
    QPushButton* bevelButton4_ = nullptr;
    QPushButton* bevelButton5_ = nullptr;
    QPushButton* btnOpenSysPrefs_ = nullptr;
    QPushButton* btnTurnOnHiding_ = nullptr;
    QPushButton* btnSaveItems_ = nullptr;
};

} // namespace lunavel
