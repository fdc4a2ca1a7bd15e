// SPDX-License-Identifier: GPL-3.0-or-later
#include "window2.h"

#include "app.h"
#include "controls.h"
#include "file_io.h"
#include "mainwindow/item_list.h"
#include "mainwindow/window1.h"
#include "picture_canvas.h"
#include "plain_message_box.h"
#include "startup_applications.h"
#include "system_services.h"
#include "takeover.h"
#include "text.h"
#include "texts.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace lunavel {
namespace {

constexpr Qt::WindowFlags kWindowKind =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint;

const QString kNotDone = QStringLiteral("check_grey");
const QString kSucceeded = QStringLiteral("tick_green");
const QString kFailed = QStringLiteral("tick_red");

QString TurnOffErrorText() {
    return Window2::tr("The startup applications could not be turned off.");
}

QString ReadErrorText() {
    return Window2::tr("Error reading startup applications!");
}

// Why an item of the desktop's startup applications is not imported.
QString ImportRefusalText(LoginItemsStatus status) {
    if (status == kLoginItemsPathNotStorable) {
        return UnstorablePathText(PathFault::Backslash);
    }
    if (status == kLoginItemsPathCharacterNotStorable) {
        return UnstorablePathText(PathFault::NonXmlCharacter);
    }
    return ReadErrorText();
}

QString SaveErrorText() {
    return Window2::tr("An error occurred while trying to create or save the file.");
}

void SetTextColour(QLabel& label, const QColor& colour) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

// The labels are black as built; on a dark window background black would be unreadable, so
// there they keep the palette's own text colour.
QLabel* PlaceLabel(QWidget& window, const char* name, const QRect& geometry) {
    auto* label = Place<QLabel>(window, name, geometry);
    const QPalette& palette = window.palette();
    if (palette.color(QPalette::Window).lightness() >= 128) {
        SetTextColour(*label, Qt::black);
    }
    return label;
}

} // namespace

Window2& Window2::Instance() {
    static QPointer<Window2> instance;
    if (instance.isNull()) {
        instance = new Window2(&Window1::Instance(), App::Instance().Document());
    }
    return *instance;
}

Window2::Window2(QWidget* parent, ItemListDocument& document)
    : QWidget(parent, kWindowKind), document_(document) {
    setObjectName(QStringLiteral("Window2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(680, 446);
    BuildLayout();
    PutTexts();

    for (const StepControls& step : steps_) {
        step.canvas->setPicture(kNotDone);
        step.button->setEnabled(step.button == steps_.front().button);
    }
    btnClose_->setEnabled(false);
    MakeDefault(steps_.front().button);

    connect(steps_[0].button, &QPushButton::clicked, this, &Window2::Btn_importItems_Pressed);
    connect(steps_[1].button, &QPushButton::clicked, this, &Window2::Btn_SaveItems_Pressed);
    connect(steps_[2].button, &QPushButton::clicked, this, &Window2::Btn_AddItems_Pressed);
    connect(steps_[3].button, &QPushButton::clicked, this, &Window2::Btn_DeleteItems_Pressed);
    connect(btnClose_, &QPushButton::clicked, this, &Window2::Btn_Close_Pressed);
    connect(btnCancel_, &QPushButton::clicked, this, &Window2::Btn_Cancel_Pressed);
    connect(btnOpenPreferences_, &QPushButton::clicked, this,
            &Window2::Btn_OpenPreferences_Pressed);
}

void Window2::PutTexts() {
    setWindowTitle(tr("Automatic Setup Assistant"));
    PutCatalogueTexts(*this);
}

void Window2::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        PutTexts();
    }
    QWidget::changeEvent(event);
}

void Window2::BuildLayout() {
    auto* label5 = PlaceLabel(*this, "Label5", {35, 20, 585, 55});
    label5->setWordWrap(true);
    label5->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* canvas1 = Place<PictureCanvas>(*this, "Canvas1", {35, 87, 32, 32});
    PlaceLabel(*this, "Label1", {86, 99, 412, 20});
    auto* btnImportItems = Place<QPushButton>(*this, "Btn_importItems", {540, 99, 80, 20});
    auto* canvas2 = Place<PictureCanvas>(*this, "Canvas2", {35, 147, 32, 32});
    label2_ = PlaceLabel(*this, "Label2", {86, 159, 442, 20});
    auto* btnSaveItems = Place<QPushButton>(*this, "Btn_SaveItems", {540, 159, 80, 20});
    // The launcher comes third: in place before anything is turned off.
    auto* canvas4 = Place<PictureCanvas>(*this, "Canvas4", {35, 207, 32, 32});
    PlaceLabel(*this, "Label4", {86, 219, 412, 20});
    btnAddItems_ = Place<QPushButton>(*this, "Btn_AddItems", {539, 219, 80, 20});
    auto* canvas3 = Place<PictureCanvas>(*this, "Canvas3", {35, 267, 32, 32});
    label3_ = PlaceLabel(*this, "Label3", {86, 279, 412, 20});
    auto* btnDeleteItems = Place<QPushButton>(*this, "Btn_DeleteItems", {540, 279, 80, 20});

    auto* separator1 = Place<QFrame>(*this, "Separator1", {20, 360, 636, 20});
    separator1->setFrameShape(QFrame::HLine);
    separator1->setFrameShadow(QFrame::Sunken);

    btnOpenPreferences_ = Place<QPushButton>(*this, "Btn_OpenPreferences", {35, 392, 200, 20});
    btnCancel_ = Place<QPushButton>(*this, "Btn_Cancel", {348, 392, 150, 20});
    btnClose_ = Place<QPushButton>(*this, "Btn_Close", {510, 392, 150, 20});

    steps_ = {{{canvas1, btnImportItems, btnSaveItems},
               {canvas2, btnSaveItems, btnAddItems_},
               {canvas4, btnAddItems_, btnDeleteItems},
               {canvas3, btnDeleteItems, btnClose_}}};
}

void Window2::ApplyStepResult(WizardStep step, StepResult result) {
    const StepControls& controls = steps_.at(static_cast<std::size_t>(step));
    switch (result) {
    case StepResult::NoResult:
        return;
    case StepResult::Failure:
        controls.canvas->setPicture(kFailed);
        return;
    case StepResult::Success:
    case StepResult::NothingImported:
        controls.canvas->setPicture(kSucceeded);
        controls.button->setEnabled(false);
        if (result == StepResult::NothingImported && step == WizardStep::Import) {
            SkipSaveAndDelete();
            return;
        }
        QPushButton* next =
            step == WizardStep::AddLauncher && turnOffSkipped_ ? btnClose_ : controls.next;
        next->setEnabled(true);
        MakeDefault(next);
        return;
    }
}

void Window2::SkipSaveAndDelete() {
    const QColor grey(0x80, 0x80, 0x80);
    SetTextColour(*label2_, grey);
    SetTextColour(*label3_, grey);
    turnOffSkipped_ = true;
    btnAddItems_->setEnabled(true);
    MakeDefault(btnAddItems_);
}

// The focus follows the default button, so that Return and Space both take the next step.
void Window2::MakeDefault(QPushButton* button) {
    for (const StepControls& step : steps_) {
        step.button->setDefault(step.button == button);
    }
    btnClose_->setDefault(btnClose_ == button);
    if (button != nullptr) {
        button->setFocus(Qt::OtherFocusReason);
    }
}

QPushButton* Window2::DefaultButton() const {
    for (const StepControls& step : steps_) {
        if (step.button->isDefault()) {
            return step.button;
        }
    }
    return btnClose_->isDefault() ? btnClose_ : nullptr;
}

void Window2::Btn_importItems_Pressed() {
    ApplyStepResult(WizardStep::Import, ImportLoginItems());
}

void Window2::Btn_SaveItems_Pressed() {
    ApplyStepResult(WizardStep::Save, SaveItems());
}

void Window2::Btn_DeleteItems_Pressed() {
    ApplyStepResult(WizardStep::Delete, DeleteLoginItems());
}

void Window2::Btn_AddItems_Pressed() {
    ApplyStepResult(WizardStep::AddLauncher, AddLauncher());
}

// The desktop's startup applications join the main list, in the desktop's order, after what it
// holds already; an application that is listed already is not listed twice.
StepResult Window2::ImportLoginItems() {
    QTreeWidget& list = document_.Rows();
    const auto snapshot = SnapshotLoginItems(OpenLoginItemsList(), SwitchedOffItems::Included);
    // Half a list read is not an empty one: the steps after would lose what was not read.
    if (!snapshot) {
        ShowMessage(ReadErrorText(), snapshot.error().detail);
        return StepResult::Failure;
    }
    QSet<QString> listed = ListedIdentities(list);
    QList<ItemRow> rows;
    using Refusals = std::pair<QString, QStringList>;
    std::vector<Refusals> unresolved;
    for (const LoginItem& item : *snapshot) {
        const auto file = ResolveLoginItem(item);
        if (!file) {
            // One message for each reason, naming every entry it concerns.
            const QString reason = ImportRefusalText(file.error().kind);
            auto group = std::ranges::find(unresolved, reason, &Refusals::first);
            if (group == unresolved.end()) {
                group = unresolved.insert(unresolved.end(), {reason, {}});
            }
            group->second.append(QString::fromStdString(EscapeControls(file.error().detail)));
            continue;
        }
        ItemRow row = RowForImportedItem(*file);
        // Kept in the list as the desktop had it: there, but not opened at login.
        row.record.enabled = !item.switchedOff;
        row.record.delaySeconds = item.delaySeconds;
        const QString identity = ItemIdentity(QString::fromStdString(row.record.path));
        if (!listed.contains(identity)) {
            listed.insert(identity);
            importedRows_.insert(identity);
            rows.append(std::move(row));
        }
    }
    AppendItemRows(list, rows);
    for (const auto& [reason, entries] : unresolved) {
        ShowPlainMessage(this, reason, entries);
    }
    if (list.topLevelItemCount() > 0) {
        return StepResult::Success;
    }
    ShowMessage(tr("No startup applications found! Click OK to continue the wizard."), {},
                QMessageBox::Information);
    // Without an item file the launcher would stop at every login to ask for the setup; a list
    // that exists already is the person's, and stays as it is.
    const ItemFileRead existing = ReadItemFile();
    if (!existing.records && existing.records.error().kind == ItemFileFault::Unreadable) {
        ShowMessage(SaveErrorText(), existing.records.error().detail);
        return StepResult::Failure;
    }
    if (existing.missing()) {
        if (const Status written = WriteList(); !written) {
            ShowMessage(SaveErrorText(), written.error().detail);
            return StepResult::Failure;
        }
    }
    return StepResult::NothingImported;
}

StepResult Window2::SaveItems() {
    const QTreeWidget& list = document_.Rows();
    if (list.topLevelItemCount() == 0) {
        ShowMessage(tr("Please start by importing or adding startup items."));
        return StepResult::NoResult;
    }
    // Recorded first: a setup stopped from here on is found again at the next start.
    desktopChanged_ = true;
    Status saved = BeginTakeover();
    if (saved) {
        saved = WriteList();
    }
    if (!saved) {
        ShowMessage(SaveErrorText(), saved.error().detail);
        return StepResult::Failure;
    }
    return StepResult::Success;
}

Status Window2::WriteList() {
    if (!itemFileBefore_) {
        ItemFileBefore before;
        if (const auto location = ItemFileLocation()) {
            if (auto contents = ReadWholeFile(*location, kMaxItemFileBytes)) {
                before.contents = std::move(contents).value();
            }
        }
        itemFileBefore_ = std::move(before);
    }
    Status written = document_.WriteRows();
    if (written) {
        itemFileBefore_->written = CurrentItemFileVersion();
    }
    return written;
}

// Only the applications of the saved list are turned off: any other keeps starting as before.
StepResult Window2::DeleteLoginItems() {
    const ItemRecords saved = ReadItemFile().records;
    if (!saved) {
        ShowMessage(TurnOffErrorText(), saved.error().detail);
        return StepResult::Failure;
    }
    std::vector<std::filesystem::path> items;
    for (const ItemRecord& record : *saved) {
        items.emplace_back(UnescapeStoredPath(record.path));
    }
    desktopChanged_ = true;
    Status turnedOff = TurnOffStartupsOf(items);
    if (turnedOff) {
        turnedOff = CompleteTakeover();
    }
    if (!turnedOff) {
        ShowMessage(TurnOffErrorText(), turnedOff.error().detail);
        return StepResult::Failure;
    }
    return StepResult::Success;
}

StepResult Window2::AddLauncher() {
    desktopChanged_ = true;
    const auto registered = RegisterLauncher();
    if (!registered) {
        ShowMessage(tr("Error %1\nCheck that the LNVLauncher module is present "
                       "(LNVLauncher.desktop in an applications folder, or the "
                       "lnvlauncher program beside lunavel)")
                        .arg(LoginItemsLastError(registered)),
                    registered.error().detail);
        return StepResult::Failure;
    }
    // Without anything to turn off, the takeover is complete once the launcher is in place.
    if (turnOffSkipped_) {
        if (const Status completed = CompleteTakeover(); !completed) {
            ShowMessage(SaveErrorText(), completed.error().detail);
            return StepResult::Failure;
        }
    }
    return StepResult::Success;
}

Status Window2::UndoSteps() {
    if (desktopChanged_) {
        if (Status given = GiveBackToDesktop(); !given) {
            return given;
        }
        desktopChanged_ = false;
    }
    // A list saved in the main window since is the person's, and stays.
    if (itemFileBefore_ && CurrentItemFileVersion() == itemFileBefore_->written) {
        if (Status restored = document_.File().Restore(itemFileBefore_->contents); !restored) {
            return restored;
        }
    }
    itemFileBefore_.reset();
    RemoveImportedRows();
    return {};
}

void Window2::RemoveImportedRows() {
    QTreeWidget& list = document_.Rows();
    for (int index = list.topLevelItemCount() - 1; index >= 0; --index) {
        if (importedRows_.contains(ItemIdentity(StoredPathOfRow(*list.topLevelItem(index))))) {
            delete list.takeTopLevelItem(index);
        }
    }
    importedRows_.clear();
}

// A detail names files and what they hold: its control characters are written out.
void Window2::ShowMessage(const QString& text, const std::string& detail, QMessageBox::Icon icon) {
    ShowPlainMessage(this, text, QString::fromStdString(EscapeControls(detail)), icon);
}

void Window2::Btn_Close_Pressed() {
    PlainMessageBox dialog(QMessageBox::Information, QString(), tr("The setup is now complete!"),
                           QMessageBox::NoButton, this);
    dialog.setInformativeText(
        tr("You can start by adding or removing apps before restarting your session."));
    QPushButton* action = dialog.addButton(tr("I got it"), QMessageBox::AcceptRole);
    dialog.setDefaultButton(action);
    dialog.exec();
    if (dialog.clickedButton() == action) {
        close();
    }
}

void Window2::Btn_Cancel_Pressed() {
    close();
}

// Escape, Cancel, the window manager's close and the end of the program all come here: before the
// last step the setup is undone, so that it is never left half done.
void Window2::closeEvent(QCloseEvent* event) {
    if (!btnClose_->isEnabled()) {
        if (const Status undone = UndoSteps(); !undone) {
            ShowMessage(tr("The setup could not be undone completely. The wizard stays "
                           "open so that you can try again."),
                        undone.error().detail);
            event->ignore();
            return;
        }
    }
    QWidget::closeEvent(event);
}

void Window2::Btn_OpenPreferences_Pressed() {
    OpenStartupApplications(this);
}

void Window2::Event_MouseEnter() {
    show();
    raise();
    activateWindow();
}

void Window2::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    Event_MouseEnter();
}

void Window2::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        btnCancel_->click();
        return;
    }
    // A plain window has no default button of its own, unlike a dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QPushButton* button = DefaultButton();
        if (button != nullptr && button->isEnabled()) {
            button->click();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void Window2::showEvent(QShowEvent* event) {
    // First shown at the centre of the main window, or of the screen while that is hidden.
    if (!testAttribute(Qt::WA_Moved)) {
        const QWidget* owner = parentWidget();
        const QRect area = owner != nullptr && owner->isVisible() ? owner->frameGeometry()
                                                                  : screen()->availableGeometry();
        move(area.center() - rect().center());
    }
    QWidget::showEvent(event);
    // Return and Escape go to the wizard from the start, not to the main window below it.
    activateWindow();
    if (QPushButton* button = DefaultButton()) {
        button->setFocus(Qt::ActiveWindowFocusReason);
    }
}

} // namespace lunavel
