// SPDX-License-Identifier: GPL-3.0-or-later
#include "window1.h"

#include "app.h"
#include "application_chooser.h"
#include "application_picker.h"
#include "command_dialog.h"
#include "controls.h"
#include "helper_programs.h"
#include "item_list.h"
#include "item_list_box.h"
#include "item_properties.h"
#include "main_menu_bar.h"
#include "plain_message_box.h"
#include "startup_applications.h"
#include "system_services.h"
#include "text.h"
#include "texts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace lunavel {
namespace {

// Builds the main window over an item document it shares, and carries out the edits, saves,
// launches and closing that the person asks of it. The constructor creates the controls, fills the
// list, and only then connects the controls' handlers, so the first filling does not pass for an
// edit. The rows in the list widget are the working state: a handler changes them and then marks
// the document, whose signal enables or disables the Save button. Dropped and picked files go
// through Weigh before they become rows. A helper process tells whether windows can be hidden, and
// its answer, kept in hiding_, decides the note and the turn-on button.
constexpr Qt::WindowFlags kWindowKind = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                        Qt::WindowCloseButtonHint;

// How long GNOME Shell may take to load the extension that a person has just turned on.
constexpr std::chrono::milliseconds kExtensionLoadTime{1500};

// A file's path as a message shows it: with its control characters written out.
QString Shown(const std::filesystem::path& file) {
    return QString::fromStdString(EscapeControls(file.string()));
}

std::filesystem::path LocalPath(const QUrl& url) {
    // Goes through Qt's file name encoding, so that the path holds the bytes the file system uses.
    // A URL that is no local file gives an empty path.
    return QFile::encodeName(url.toLocalFile()).toStdString();
}

} // namespace

Window1& Window1::Instance() {
    // The pointer turns null by itself when the window is deleted, so a later call builds a new
    // window instead of returning a dangling reference.
    static QPointer<Window1> instance;
    if (instance.isNull()) {
        instance = new Window1(App::Instance().Document());
        App::Instance().KeepUntilExit(*instance);
    }
    return *instance;
}

// The document is held by reference and must outlive the window. BuildLayout places its controls
// in content_, so BuildMenuBarAndContent has to run before it.
Window1::Window1(ItemListDocument& document) : QWidget(nullptr, kWindowKind), document_(document) {
    setObjectName(QStringLiteral("Window1"));
    setWindowTitle(QStringLiteral("Lunavel!"));
    BuildMenuBarAndContent();
    BuildLayout();
    // The labels' fonts first: their texts are fitted in them.
    Label1_Opening();
    Label3_Opening();
    PutCatalogueTexts(*this);
    document_.ShowIn(*listBox1_);
    ProbeHiding();

    ConnectHandlers();
    CentreOnScreen();
}

void Window1::ConnectHandlers() {
    connect(listBox1_, &ItemListBox::cellPressed, this, &Window1::ListBox1_CellPressed);
    connect(listBox1_, &ItemListBox::boxToggled, this, &Window1::ListBox1_CellAction);
    // The item and column of the signal are dropped: ListBox1_DoublePressed takes the selected row
    // itself.
    connect(listBox1_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { ListBox1_DoublePressed(); });
    connect(listBox1_, &ItemListBox::filesDropped, this, &Window1::ListBox1_DropObject);
    connect(bevelButton1_, &QPushButton::clicked, this, &Window1::BevelButton1_Pressed);
    connect(bevelButton2_, &QPushButton::clicked, this, &Window1::BevelButton2_Pressed);
    connect(bevelButton3_, &QPushButton::clicked, this, &Window1::BevelButton3_Pressed);
    connect(bevelButton4_, &QPushButton::clicked, this, &Window1::BevelButton4_Pressed);
    connect(bevelButton5_, &QPushButton::clicked, this, &Window1::BevelButton5_Pressed);
    connect(listBox1_, &ItemListBox::propertiesAsked, this, &Window1::BevelButton5_Pressed);
    connect(listBox1_, &QTreeWidget::currentItemChanged, this, &Window1::UpdateRowButtons);
    // A row made current with the arrow keys can be removed as a pressed one can.
    connect(listBox1_, &ItemListBox::rowChosenByKey, this,
            [this](int row) { ListBox1_CellPressed(row, kNameColumn); });
    // Delete removes the selected row; Ctrl+S saves, as the Save button does when it can.
    connect(new QShortcut(QKeySequence::Delete, listBox1_, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, &Window1::BevelButton2_Pressed);
    // Unlike Delete, which works only while the list has the focus, this shortcut works in the
    // whole window. It fires whatever the state of the button, hence the check before saving.
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, [this] {
        if (btnSaveItems_->isEnabled()) {
            Btn_SaveItems_Pressed();
        }
    });
    // The moved row stays current, which sets the arrows again.
    connect(listBox1_, &ItemListBox::rowMoved, this, &Window1::ListEdited);
    connect(btnSaveItems_, &QPushButton::clicked, this, &Window1::Btn_SaveItems_Pressed);
    // After BuildLayout has disabled the button, this connection alone sets it: no handler here
    // enables or disables Save directly.
    connect(&document_, &ItemListDocument::saveOfferedChanged, btnSaveItems_,
            &QPushButton::setEnabled);
    connect(btnOpenSysPrefs_, &QPushButton::clicked, this, &Window1::Btn_OpenSysPrefs_Pressed);
    connect(btnTurnOnHiding_, &QPushButton::clicked, this, &Window1::Btn_TurnOnHiding_Pressed);
}

// The window is as tall as the menu bar and the content together, and cannot be resized.
void Window1::BuildMenuBarAndContent() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setMenuBar(App::Instance().MenuBar().NewBarFor(*this));
    content_ = new QWidget(this);
    content_->setFixedSize(700, 380);
    layout->addWidget(content_);
}

// The rectangles read as x, y, width, height in content_, and are tied to each other. The list
// spans 20 to 680, where Label3 (161 + 519) and the Save button (500 + 180) end too. Its top at 79
// is where the hiding note ends (60 + 19). The small buttons touch within a group and stand 8
// apart between groups: the second ends at 66, the third starts at 74. Moving one control means
// checking its neighbours.
void Window1::BuildLayout() {
    QWidget& content = *content_;
    label1_ = Place<QLabel>(content, "Label1", {20, 20, 169, 20});
    label2_ = Place<QLabel>(content, "Label2", {20, 40, 560, 20});
    listBox1_ = Place<ItemListBox>(content, "ListBox1", {20, 79, 660, 200});
    bevelButton1_ = Place<QPushButton>(content, "BevelButton1", {20, 280, 23, 22});
    bevelButton2_ = Place<QPushButton>(content, "BevelButton2", {43, 280, 23, 22});
    bevelButton3_ = Place<QPushButton>(content, "BevelButton3", {74, 280, 23, 22});
    bevelButton4_ = Place<QPushButton>(content, "BevelButton4", {97, 280, 23, 22});
    bevelButton5_ = Place<QPushButton>(content, "BevelButton5", {128, 280, 23, 22});
    label3_ = Place<QLabel>(content, "Label3", {161, 280, 519, 34});
    labelHidingNote_ = Place<QLabel>(content, "Label_HidingNote", {20, 60, 660, 19});
    btnOpenSysPrefs_ = Place<QPushButton>(content, "Btn_OpenSysPrefs", {20, 340, 200, 20});
    btnTurnOnHiding_ = Place<QPushButton>(content, "Btn_TurnOnHiding", {230, 340, 260, 20});
    btnSaveItems_ = Place<QPushButton>(content, "Btn_SaveItems", {500, 340, 180, 20});

    bevelButton1_->setText(QStringLiteral("+"));
    bevelButton2_->setText(QStringLiteral("\u2014"));
    // No row has been pressed or chosen yet. ListBox1_CellPressed enables this button; removing
    // the last row or reloading an empty list disables it again.
    bevelButton2_->setEnabled(false);
    bevelButton3_->setText(QStringLiteral("\u2191"));
    bevelButton4_->setText(QStringLiteral("\u2193"));
    bevelButton5_->setText(QStringLiteral("\u2026"));
    bevelButton3_->setEnabled(false);
    bevelButton4_->setEnabled(false);
    bevelButton5_->setEnabled(false);
    btnSaveItems_->setEnabled(false);
    label3_->setWordWrap(true);
    label3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Above the list's right end, where the hide boxes are.
    labelHidingNote_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label guesses by default whether its text is rich text; this shows the note exactly as
    // written.
    labelHidingNote_->setTextFormat(Qt::PlainText);
    // The note and the turn-on button stay hidden until ShowHidingNote decides about them from
    // hiding_.
    labelHidingNote_->hide();
    btnTurnOnHiding_->hide();
}

void Window1::Label1_Opening() {
    QFont font = label1_->font();
    font.setBold(true);
    label1_->setFont(font);
}

// Positions are logical pixels, so the note's 12 points are 12 of those pixels as well.
void Window1::Label3_Opening() {
    QFont font = label3_->font();
    font.setPixelSize(12);
    label3_->setFont(font);
}

// Runs the window hider with one argument and takes its exit status as the answer, which arrives
// later in the finished handler; the window does not wait for it. A non-null hidingProbe_ turns
// further calls away, so two probes never overlap.
void Window1::ProbeHiding(bool again) {
    // Without a Wayland compositor only X11 hiding concerns the session, which always works: no
    // process to start beside every start of the program.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || hidingProbe_ != nullptr) {
        return;
    }
    const auto hider =
        FindHelperProgram(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                          kWindowHiderProgram);
    // Without the helper nothing is asked, and hiding_ keeps the value it had.
    if (!hider) {
        return;
    }
    hidingProbe_ = new QProcess(this);
    // The exit status is the whole answer, so none of the three streams is connected to this
    // program.
    hidingProbe_->setStandardInputFile(QProcess::nullDevice());
    hidingProbe_->setStandardOutputFile(QProcess::nullDevice());
    hidingProbe_->setStandardErrorFile(QProcess::nullDevice());
    connect(hidingProbe_, &QProcess::finished, this,
            [this, again](int status, QProcess::ExitStatus how) {
                // After a crash the exit status means nothing, so hiding_ and the note stay as
                // they were.
                if (how == QProcess::NormalExit) {
                    hiding_ = HidingFromProbeStatus(status);
                    ShowHidingNote();
                }
                // The process is still emitting its signal here, so it may not be deleted at once.
                // Clearing the pointer lets the next ProbeHiding start.
                hidingProbe_->deleteLater();
                hidingProbe_ = nullptr;
                // The repeat is made with `again` false, so it happens once at most: a press of
                // the button probes, the answer is "at next login", 1500 ms later a second probe
                // runs, and its answer stands whatever it is.
                if (again && hiding_ == HidingHere::ExtensionAtNextLogin) {
                    QTimer::singleShot(kExtensionLoadTime, this, [this] { ProbeHiding(); });
                }
            });
    hidingProbe_->start(QFile::decodeName(hider->c_str()), {QStringLiteral("--probe")});
}

Window1::~Window1() {
    // A probe still running ends with the window; its end must not reach the controls, which are
    // going.
    if (hidingProbe_ != nullptr) {
        // Disconnecting comes first: waitForFinished can itself emit finished, which would run the
        // handler of ProbeHiding on a window being destroyed.
        hidingProbe_->disconnect(this);
        hidingProbe_->kill();
        // The QProcess is a child of the window and is deleted after this destructor's body;
        // waiting lets the kill take effect before that.
        hidingProbe_->waitForFinished();
    }
}

// Works from the stored hiding_ without a new probe, so it can be called again at any time, as a
// change of language does to get the text anew.
void Window1::ShowHidingNote() {
    const QString text = QString::fromStdString(HidingNote(hiding_, HidesX11Programs()));
    labelHidingNote_->setText(text);
    FitText(*labelHidingNote_);
    FitLabelToText(*labelHidingNote_);
    labelHidingNote_->setToolTip(text);
    labelHidingNote_->setVisible(!text.isEmpty());
    // Depends on hiding_ alone, not on whether there is a note to show.
    btnTurnOnHiding_->setVisible(hiding_ == HidingHere::ExtensionOff);
}

void Window1::Btn_TurnOnHiding_Pressed() {
    if (const auto turnedOn = TurnOnHidingExtension(); !turnedOn) {
        ShowMessage(tr("Hiding could not be turned on in GNOME Shell."),
                    QString::fromStdString(turnedOn.error().detail));
        return;
    }
    // Success does not touch hiding_ here: the note and this button change only when the probe
    // answers.
    ProbeHiding(true);
}

void Window1::CentreOnScreen() {
    // The fixed size is otherwise applied only when the window is shown, and rect() would give the
    // wrong centre. With a 30 pixel menu bar the window is 700 by 410; on a free area of 1920 by
    // 1080 from the origin the centres are (959, 539) and (349, 204), so it goes to (610, 335).
    layout()->activate();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The cell does not matter: BevelButton2_Pressed finds the row to remove from the selection.
void Window1::ListBox1_CellPressed(int /*row*/, int /*column*/) {
    if (listBox1_->topLevelItemCount() > 0) {
        bevelButton2_->setEnabled(true);
    }
}

void Window1::ListBox1_CellAction(int /*row*/, int /*column*/) {
    ListEdited();
}

void Window1::ListEdited() {
    document_.MarkEdited();
}

// Every dropped file is weighed on its own, against the list and the files of the same drop
// already added, so the launcher never opens an application twice.
void Window1::ListBox1_DropObject(const QList<QUrl>& files) {
    // An empty drop would otherwise leave anyNotListed false and be marked as a drop of listed
    // files only.
    if (files.isEmpty()) {
        return;
    }
    // Weigh adds to this set each file it accepts. When a new application comes twice in one drop,
    // the first gets a row and the second is refused as Listed.
    QSet<QString> listed = ListedIdentities(*listBox1_);
    QList<ItemRow> added;
    std::vector<Weighing> refused;
    bool anyNotListed = false;
    for (const QUrl& url : files) {
        const std::filesystem::path file = LocalPath(url);
        Weighing weighing = Weigh(file, listed);
        // Files refused for another reason count as well: a drop of a single file that is no
        // application adds no row, yet goes on to ListEdited.
        anyNotListed = anyNotListed || weighing.candidate != Candidate::Listed;
        if (weighing.candidate == Candidate::Application) {
            added.append(RowForApplication(file));
        } else {
            refused.push_back(std::move(weighing));
        }
    }
    AppendItemRows(*listBox1_, added);
    if (anyNotListed) {
        ListEdited();
    } else {
        document_.MarkDropOfListedFilesOnly();
    }
    // Comes last, so the rows are in and the document is marked before a message appears.
    ShowRefusals(refused, false);
}

void Window1::BevelButton1_Pressed() {
    ApplicationPicker picker(this, ListedIdentities(*listBox1_));
    if (picker.exec() != QDialog::Accepted) {
        return;
    }
    const auto chosen = ChosenItem(picker);
    if (!chosen) {
        return;
    }
    // Weigh writes into the set it is given, so it needs one that can be changed, not the
    // temporary handed to the picker.
    QSet<QString> listed = ListedIdentities(*listBox1_);
    const Weighing weighing = Weigh(*chosen, listed);
    if (weighing.candidate == Candidate::Application) {
        AppendItemRows(*listBox1_, {RowForApplication(*chosen)});
    }
    if (weighing.candidate != Candidate::Application) {
        ShowRefusals({weighing}, true);
    }
    // The same rule as for a drop: only an item already listed leaves the document unmarked.
    if (weighing.candidate != Candidate::Listed) {
        ListEdited();
    }
}

// To be asked only after the picker was accepted. Two of its answers open another dialog, and
// cancelling that one gives nothing, which ends BevelButton1_Pressed without a change.
std::optional<std::filesystem::path> Window1::ChosenItem(const ApplicationPicker& picker) {
    switch (picker.instead()) {
    case ApplicationPicker::Instead::OtherFile:
        return ChooseApplication(this);
    case ApplicationPicker::Instead::Command:
        return AskForCommand(this);
    case ApplicationPicker::Instead::Nothing:
        break;
    }
    return picker.chosen();
}

// The order of the checks decides which reason is given: first whether the path can be stored,
// then whether it is listed, last whether it can be launched. A listed item that can no longer be
// launched is therefore refused as Listed.
Window1::Weighing Window1::Weigh(const std::filesystem::path& file, QSet<QString>& listed) {
    const std::string plain = file.string();
    // A path with a fault is refused whatever it leads to: an application at /opt/a\b gives
    // HoldsBackslash.
    switch (FindPathFault(plain)) {
    case PathFault::None:
        break;
    case PathFault::Backslash:
        return {Candidate::HoldsBackslash, Shown(file)};
    case PathFault::NonXmlCharacter:
        return {Candidate::HoldsUnsavableCharacter, Shown(file)};
    }
    const QString identity = ItemIdentity(QString::fromStdString(plain));
    if (listed.contains(identity)) {
        return {Candidate::Listed, Shown(file)};
    }
    // Here the detail is the reason the launch plan gives, not the path as in the other refusals.
    if (const auto planned = PlanLaunch(file); !planned) {
        return {Candidate::NotApplication,
                QString::fromStdString(EscapeControls(planned.error().detail))};
    }
    // Only an accepted file joins the set, so a file that is no application, dropped twice, is
    // named twice in the refusal.
    listed.insert(identity);
    return {Candidate::Application, {}};
}

QString Window1::RefusalText(Candidate candidate, bool chosen) {
    switch (candidate) {
    case Candidate::Listed:
        return tr("Sorry, an identical item is already present!");
    case Candidate::HoldsBackslash:
        return UnstorablePathText(PathFault::Backslash);
    case Candidate::HoldsUnsavableCharacter:
        return UnstorablePathText(PathFault::NonXmlCharacter);
    case Candidate::NotApplication:
        return chosen ? tr("Sorry, this item is not an application!")
                      : tr("Sorry, only apps are accepted!");
    // Not a refusal: both callers of ShowRefusals leave accepted files out.
    case Candidate::Application:
        break;
    }
    return {};
}

// One message for each reason, naming every file it refused, so that a drop of many files does
// not bring as many boxes.
void Window1::ShowRefusals(const std::vector<Weighing>& refused, bool chosen) {
    // Holds each reason once, in the order of first appearance. With a listed, b no application
    // and c listed, the first message names a and c, the second b.
    std::vector<Candidate> reasons;
    for (const Weighing& weighing : refused) {
        if (std::ranges::find(reasons, weighing.candidate) == reasons.end()) {
            reasons.push_back(weighing.candidate);
        }
    }
    for (const Candidate reason : reasons) {
        QStringList details;
        for (const Weighing& weighing : refused) {
            if (weighing.candidate == reason) {
                details.append(weighing.detail);
            }
        }
        ShowMessage(RefusalText(reason, chosen), details);
    }
}

void Window1::BevelButton2_Pressed() {
    const QList<QTreeWidgetItem*> selected = listBox1_->selectedItems();
    if (selected.isEmpty()) {
        ShowMessage(tr("Please select an item first."));
        return;
    }
    // Deleting an item also takes it out of its tree. The list has one selected row at a time, so
    // the first is the only one.
    delete selected.constFirst();
    if (listBox1_->topLevelItemCount() == 0) {
        bevelButton2_->setEnabled(false);
    }
    // The current row can change while the deleted one is still being taken out, when the count is
    // the old one; this sets the buttons from the finished list.
    UpdateRowButtons();
    ListEdited();
}

void Window1::BevelButton3_Pressed() {
    // The result is not needed: marking the edit is left to the rowMoved signal, which leads to
    // ListEdited.
    listBox1_->MoveCurrentRow(-1);
}

void Window1::BevelButton4_Pressed() {
    listBox1_->MoveCurrentRow(1);
}

void Window1::BevelButton5_Pressed() {
    QTreeWidgetItem* row = listBox1_->currentItem();
    if (row == nullptr) {
        ShowMessage(tr("Please select an item first."));
        return;
    }
    // The dialog edits its own copy of the record. Cancel, or OK without a change, gives nothing,
    // so the row stays and no edit is marked.
    if (const auto changed = AskForItemProperties(RecordOfRow(*row), this)) {
        SetRecordOfRow(*row, *changed);
        ListEdited();
    }
}

void Window1::UpdateRowButtons() {
    // The index is -1 without a current row, which disables all three buttons. With three rows,
    // row 0 can only go down, and row 2 only up, since 2 + 1 is not below 3.
    const int row = listBox1_->indexOfTopLevelItem(listBox1_->currentItem());
    bevelButton3_->setEnabled(row > 0);
    bevelButton4_->setEnabled(row >= 0 && row + 1 < listBox1_->topLevelItemCount());
    bevelButton5_->setEnabled(row >= 0);
}

void Window1::ListBox1_DoublePressed() {
    const QList<QTreeWidgetItem*> selected = listBox1_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The row keeps the path in its stored, escaped form, which has to be undone before it can be
    // launched or shown.
    const std::string path =
        UnescapeStoredPath(StoredPathOfRow(*selected.constFirst()).toStdString());
    const LaunchResult launched = LaunchApplication(path, LaunchMode::Plain);
    if (launched) {
        App::Instance().ReapWhenEnded(*launched);
        return;
    }
    const auto fault = launched.error().kind;
    // These two faults share a plain message with the path; the others show the launcher's own
    // detail.
    if (fault == LaunchFault::NotFound || fault == LaunchFault::EmptyPath) {
        ShowMessage(tr("Application not found!"), QString::fromStdString(path));
        return;
    }
    ShowMessage(tr("The application could not be opened."),
                QString::fromStdString(launched.error().detail));
}

Status Window1::SaveItems() {
    return document_.Save();
}

// An error means that the write failed, and showing it is left to the caller. Cancel and a reload
// that failed both end as Kept, so the caller cannot tell them apart; ReloadItems has already
// shown its message by then.
Result<SaveEnd> Window1::SaveItemsAskingFirst() {
    if (document_.File().ChangedElsewhere()) {
        switch (AskAboutOutsideChange()) {
        case OutsideChange::Reload:
            return ReloadItems() ? SaveEnd::Reloaded : SaveEnd::Kept;
        case OutsideChange::Cancel:
            return SaveEnd::Kept;
        case OutsideChange::Overwrite:
            break;
        }
    }
    const Status saved = SaveItems();
    if (!saved) {
        return saved.error();
    }
    return SaveEnd::Saved;
}

// Cancel is the default: a reflexive Return throws away neither the edits nor the other change.
Window1::OutsideChange Window1::AskAboutOutsideChange() {
    PlainMessageBox question(QMessageBox::Warning, QString(),
                             tr("The list was changed outside Lunavel since it was opened or "
                                "last saved."),
                             QMessageBox::NoButton, this);
    question.setObjectName(QStringLiteral("OutsideChangeQuestion"));
    question.setInformativeText(tr("Reload shows the list as it is now and drops your changes. "
                                   "Overwrite saves your list in its place. Cancel keeps your "
                                   "changes without saving them."));
    const QPushButton* reload = question.addButton(tr("Reload"), QMessageBox::ActionRole);
    const QPushButton* overwrite = question.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton* cancel = question.addButton(tr("Cancel"), QMessageBox::RejectRole);
    question.setDefaultButton(cancel);
    question.exec();
    if (question.clickedButton() == reload) {
        return OutsideChange::Reload;
    }
    // Whatever is neither Reload nor Overwrite counts as Cancel, so Escape or closing the box
    // writes nothing and drops nothing.
    return question.clickedButton() == overwrite ? OutsideChange::Overwrite : OutsideChange::Cancel;
}

// A file that cannot be read gives no list to show: the edits are better kept than replaced by
// nothing.
bool Window1::ReloadItems() {
    const ItemFileRead read = ReadItemFile();
    // A missing file is not a failure: it goes on to ShowRead like a file that was read.
    if (!read.records && !read.missing()) {
        ShowMessage(tr("The list could not be reloaded; your changes stay unsaved."),
                    QString::fromStdString(read.records.error().detail));
        return false;
    }
    document_.ShowRead(read);
    // UpdateRowButtons does not handle the "—" button, so a list that came back empty has to
    // disable it here.
    if (listBox1_->topLevelItemCount() == 0) {
        bevelButton2_->setEnabled(false);
    }
    UpdateRowButtons();
    return true;
}

void Window1::Btn_SaveItems_Pressed() {
    // Reloaded and Kept get no message here, as neither is a failure.
    const Result<SaveEnd> saved = SaveItemsAskingFirst();
    if (!saved) {
        ShowMessage(tr("The items could not be saved to the file lunavel.xql."),
                    QString::fromStdString(saved.error().detail));
    }
}

void Window1::Btn_OpenSysPrefs_Pressed() {
    OpenStartupApplications(this);
}

void Window1::changeEvent(QEvent* event) {
    // PutCatalogueTexts does not cover the type texts of the rows or the hiding note, so each is
    // put again by its own call.
    if (event->type() == QEvent::LanguageChange) {
        PutCatalogueTexts(*this);
        PutTypeTexts(*listBox1_);
        ShowHidingNote();
    }
    QWidget::changeEvent(event);
}

void Window1::closeEvent(QCloseEvent* event) {
    // Asked before anything closes: when the person declines, this window and the others stay
    // open.
    if (!App::Instance().ConfirmQuit()) {
        event->ignore();
        return;
    }
    event->accept();
    // The main window closing ends the program, even while the wizard is open.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Closing this window again from here would come back to closeEvent and ask a second time.
        // The others get an ordinary close, which their own close handling still sees.
        if (window != this && window->isVisible()) {
            window->close();
        }
    }
}

void Window1::ShowMessage(const QString& text, const QString& detail) {
    ShowPlainMessage(this, text, detail);
}

void Window1::ShowMessage(const QString& text, const QStringList& details) {
    ShowPlainMessage(this, text, details);
}

} // namespace lunavel
