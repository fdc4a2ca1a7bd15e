// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"
#include "status.h"

#include <QMessageBox>
#include <QSet>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace lunavel {

class ItemListDocument;
class PictureCanvas;

// The wizard's four steps, in the only order in which they can be taken: the launcher is in place
// before anything is turned off, so that no step leaves a login that starts nothing.
enum class WizardStep { Import, Save, AddLauncher, Delete };

// How a step ended.
enum class StepResult {
    Success,
    // The import's success without any row: the save and delete steps are skipped. For any other
    // step it counts as Success.
    NothingImported,
    // The step stays available to be tried again.
    Failure,
    // The step stopped before it had a result.
    NoResult,
};

// The setup wizard: takes the user once from the desktop's login items to Lunavel's launcher.
class Window2 : public QWidget {
    Q_OBJECT

public:
    // The wizard, created over the main window on first use; closing it destroys it.
    static Window2& Instance();

    // Shows how a step ended: its picture, which buttons are enabled, which one is the default.
    void ApplyStepResult(WizardStep step, StepResult result);

    void Btn_importItems_Pressed();
    void Btn_SaveItems_Pressed();
    void Btn_DeleteItems_Pressed();
    void Btn_AddItems_Pressed();
    void Btn_Close_Pressed();
    void Btn_Cancel_Pressed();
    void Btn_OpenPreferences_Pressed();
    void Event_MouseEnter();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Window2(QWidget* parent, ItemListDocument& document);
    void PutTexts();

    struct StepControls {
        PictureCanvas* canvas = nullptr;
        QPushButton* button = nullptr;
        QPushButton* next = nullptr; // enabled and made the default when the step succeeds
    };

    void BuildLayout();
    // The steps' work; each says how it ended and leaves the controls to ApplyStepResult.
    StepResult ImportLoginItems();
    StepResult SaveItems();
    StepResult DeleteLoginItems();
    StepResult AddLauncher();
    // Writes the main list to the item file, remembering what the file held before.
    Status WriteList();
    // Cancelling before the end gives back everything the steps changed: the desktop's startup
    // applications, the item file and the imported rows.
    Status UndoSteps();
    void RemoveImportedRows();
    void ShowMessage(const QString& text, const std::string& detail = {},
                     QMessageBox::Icon icon = QMessageBox::Warning);
    void MakeDefault(QPushButton* button);
    QPushButton* DefaultButton() const;
    void SkipSaveAndDelete();

    // The item file's contents before the wizard first wrote it (nothing when there was none), and
    // what the wizard last wrote.
    struct ItemFileBefore {
        std::optional<std::string> contents;
        std::optional<ItemFileVersion> written;
    };
    // The list that the import fills and the save writes.
    ItemListDocument& document_;
    std::optional<ItemFileBefore> itemFileBefore_;
    // Whether a step has changed, or begun to change, the desktop's startup applications.
    bool desktopChanged_ = false;
    bool turnOffSkipped_ = false;
    QSet<QString> importedRows_; // the identities of the rows the import added

    QLabel* label2_ = nullptr;
    QLabel* label3_ = nullptr;
    QPushButton* btnAddItems_ = nullptr;
    QPushButton* btnOpenPreferences_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    // Canvas, button and next button of each step, in step order.
    std::array<StepControls, 4> steps_;
};

} // namespace lunavel
