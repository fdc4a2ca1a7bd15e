// SPDX-License-Identifier: GPL-3.0-or-later
#include "takeover.h"

#include "app.h"
#include "file_io.h"
#include "mainwindow/item_list.h"
#include "plain_message_box.h"
#include "system_services.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace lunavel {
namespace {

// A replace of an entry killed between writing and renaming left a file that the generator would
// start as one more entry.
void RemoveTemporariesFromAutostart() {
    if (const auto autostart = UserLoginItemsFolder()) {
        RemoveTemporariesOfDeadWriters(*autostart);
    }
}

// Gives the free functions here a tr() of their own, with "Takeover" as the translation context;
// changing that name would detach the existing translations.
class TakeoverTexts {
    Q_DECLARE_TR_FUNCTIONS(Takeover)
};

// The paths of the list as it was last saved, not as a window may show it now. When the file
// yields no records the result is empty.
std::vector<std::filesystem::path> SavedItems() {
    std::vector<std::filesystem::path> items;
    const ItemRecords saved = ReadItemFile().records;
    // The conditional makes a temporary vector, which the range-for keeps alive until the loop
    // ends.
    for (const ItemRecord& record : saved ? *saved : std::vector<ItemRecord>{}) {
        items.emplace_back(UnescapeStoredPath(record.path));
    }
    return items;
}

// An empty string stands for success; FinishTakeover passes this on and Finish tests for it.
QString FailureText(const Status& status) {
    return status ? QString() : QString::fromStdString(status.error().detail);
}

// A question with a default answer and the buttons of `answers`, in order; the index of the one
// pressed, -1 for Escape.
int Ask(QWidget* parent, const QString& text, const QString& explanation,
        const QStringList& answers) {
    PlainMessageBox question(QMessageBox::Warning, QString(), text, QMessageBox::NoButton, parent);
    question.setObjectName(QStringLiteral("TakeoverQuestion"));
    question.setInformativeText(explanation);
    QList<QPushButton*> buttons;
    for (const QString& answer : answers) {
        // The first answer gets the accept role and the later ones the reject role. Callers tell
        // the answers apart by index alone, so their order in the list is what counts.
        buttons.append(question.addButton(answer, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                                    : QMessageBox::RejectRole));
    }
    // `answers` must not be empty, as both the first and the last button are taken from it.
    question.setDefaultButton(buttons.constFirst());
    // Escape presses the last button, so the last answer has to be the one that changes nothing:
    // with three answers Escape gives 2, the same as Later.
    question.setEscapeButton(buttons.constLast());
    question.exec();
    return static_cast<int>(buttons.indexOf(question.clickedButton()));
}

// Tells the outcome either way, unlike Finish and RegisterAgain, which are silent when they
// succeed.
void GiveBack(QWidget* parent) {
    if (const Status given = GiveBackToDesktop(); !given) {
        ShowPlainMessage(
            parent,
            TakeoverTexts::tr("Not all of your startup applications could be given back to the "
                              "desktop."),
            QString::fromStdString(given.error().detail));
        return;
    }
    ShowPlainMessage(
        parent, TakeoverTexts::tr("Your startup applications have been given back to the desktop."),
        TakeoverTexts::tr("Your list stays saved in Lunavel."), QMessageBox::Information);
}

void Finish(QWidget* parent) {
    if (const QString failure = FinishTakeover(); !failure.isEmpty()) {
        ShowPlainMessage(parent, TakeoverTexts::tr("The setup could not be finished."), failure);
    }
}

// The launcher that the setup's own step registers; the takeover stays as it is.
void RegisterAgain(QWidget* parent) {
    if (const auto registered = RegisterLauncher(); !registered) {
        ShowPlainMessage(parent, TakeoverTexts::tr("Lunavel's launcher could not be registered."),
                         QString::fromStdString(registered.error().detail));
    }
}

void AskToFinishOrGiveBack(QWidget* parent) {
    const int answer = Ask(
        parent, TakeoverTexts::tr("Lunavel's setup was not finished."),
        TakeoverTexts::tr("Finish it so that Lunavel opens your list at every login, or give your "
                          "startup applications back to the desktop so that it opens them as "
                          "before."),
        {TakeoverTexts::tr("Finish the setup"), TakeoverTexts::tr("Give back to the desktop"),
         TakeoverTexts::tr("Later")});
    // Any result other than 0 or 1 leaves the takeover as it was.
    if (answer == 0) {
        Finish(parent);
    } else if (answer == 1) {
        GiveBack(parent);
    }
}

// The takeover is done, but nothing would start the list at login: the launcher's entry was
// removed or edited, or names a program that a package's removal took away. Later changes
// nothing, so that the next start asks again.
void AskToGiveBackOrRegisterAgain(QWidget* parent) {
    const int answer =
        Ask(parent,
            TakeoverTexts::tr("Your desktop's startup applications are still turned off, and the "
                              "launcher that replaced them is not registered."),
            TakeoverTexts::tr("At the next login none of them would open. Give them back to the "
                              "desktop now, or register Lunavel's launcher again."),
            {TakeoverTexts::tr("Give back now"), TakeoverTexts::tr("Register the launcher again"),
             TakeoverTexts::tr("Later")});
    if (answer == 0) {
        GiveBack(parent);
    } else if (answer == 1) {
        RegisterAgain(parent);
    }
}

} // namespace

// Shared by the whole setup in FinishTakeover and by RegisterAgain, which needs this step alone.
// The result speaks only for the launcher's entry.
LoginItemsResult<> RegisterLauncher() {
    // The launcher is chosen by the folder of the running program, so the application object must
    // exist before this is called.
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    auto registered = InsertLoginItem(
        OpenLoginItemsList(), TakeoverTexts::tr("Lunavel: open my applications").toStdString(),
        LauncherToRegister(programFolder));
    // The launcher's hidden items need the extension on GNOME; where it cannot be turned on, the
    // main window's note says so and offers to.
    if (registered && InGnomeSession()) {
        // A failure here does not change the returned result, so FinishTakeover still goes on to
        // its next step.
        static_cast<void>(TurnOnHidingExtension());
    }
    return registered;
}

// Runs the three steps in order and stops at the first failure, returning its text, or an empty
// string when all went well. The launcher comes first: if it cannot be registered, the desktop's
// own entries have not been touched and still open at login. Turning them off first could leave a
// login that opens nothing.
QString FinishTakeover() {
    if (const auto registered = RegisterLauncher(); !registered) {
        return QString::fromStdString(registered.error().detail);
    }
    if (const Status turnedOff = TurnOffStartupsOf(SavedItems()); !turnedOff) {
        return FailureText(turnedOff);
    }
    // Reached only when both earlier steps succeeded, so a setup that failed halfway is not marked
    // as complete.
    return FailureText(CompleteTakeover());
}

void CheckTakeoverAtStart(QWidget* parent) {
    // Done before the state is checked and before any answer can lead to changes among the
    // autostart entries.
    RemoveTemporariesFromAutostart();
    switch (CheckTakeover()) {
    case TakeoverState::Unfinished:
        AskToFinishOrGiveBack(parent);
        break;
    case TakeoverState::LauncherMissing:
        AskToGiveBackOrRegisterAgain(parent);
        break;
    case TakeoverState::None:
    case TakeoverState::Complete:
        break;
    }
}

// Gives back without asking first, since there is no list left that a finished setup could open.
// Every state other than None is handled alike, an unfinished takeover as well as a complete one.
void GiveBackWithoutList(QWidget* parent) {
    RemoveTemporariesFromAutostart();
    if (CheckTakeover() == TakeoverState::None) {
        return;
    }
    const Status given = GiveBackToDesktop();
    ShowPlainMessage(
        parent,
        given ? TakeoverTexts::tr(
                    "Lunavel's list is gone: your startup applications have been given back to "
                    "the desktop, and the wizard can take them over again.")
              : TakeoverTexts::tr(
                    "Lunavel's list is gone, and not all of your startup applications could be "
                    "given back to the desktop."),
        given ? QString() : QString::fromStdString(given.error().detail),
        given ? QMessageBox::Information : QMessageBox::Warning);
}

namespace {

// Only a row whose mark changes is touched: every change to a row is a signal through the whole
// view, and a long list has few marks.
void SetMark(QTreeWidgetItem& row, bool started) {
    // The tooltip doubles as the record of whether the row is marked. With `started` true and no
    // tooltip the two sides differ and the row is changed; with `started` false and no tooltip
    // they agree and it is left alone. A tooltip put in this column by other code would count as a
    // mark.
    if (started == !row.toolTip(kTypeColumn).isEmpty()) {
        return;
    }
    // The row must already belong to a tree, as treeWidget() is null otherwise; MarkRows passes
    // only rows it took from the list.
    const QStyle& style = *row.treeWidget()->style();
    row.setIcon(kTypeColumn, started ? style.standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    row.setToolTip(kTypeColumn,
                   started ? TakeoverTexts::tr("Your session also starts this application itself; "
                                               "Lunavel leaves it to the session.")
                           : QString());
}

// Brings the mark of each top-level row up to date, clearing old ones too, and returns the marked
// rows. They still belong to the tree, so the pointers hold only while the rows stay in it.
QList<QTreeWidgetItem*> MarkRows(QTreeWidget& list) {
    // Made anew on each pass, so that the second pass in MarkSessionStartups does not reuse the
    // object from before the entries were turned off.
    const SessionStartups session;
    QList<QTreeWidgetItem*> marked;
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        QTreeWidgetItem& row = *list.topLevelItem(index);
        const bool started =
            session.StartsItself(UnescapeStoredPath(StoredPathOfRow(row).toStdString()));
        SetMark(row, started);
        if (started) {
            marked.append(&row);
        }
    }
    return marked;
}

// True only for the first button; Escape counts as Not now.
bool AskToTurnOff(QWidget* parent, const QList<QTreeWidgetItem*>& rows) {
    QStringList names;
    for (const QTreeWidgetItem* row : rows) {
        names.append(row->text(kNameColumn));
    }
    return Ask(parent,
               TakeoverTexts::tr("Your session also starts applications of your list itself."),
               TakeoverTexts::tr(
                   "They have put their own entry back among the startup applications. Lunavel "
                   "leaves them to the session, which neither hides them nor keeps your order. "
                   "Turn these entries off so that Lunavel opens them?\n\n") +
                   names.join(u'\n'),
               {TakeoverTexts::tr("Turn off"), TakeoverTexts::tr("Not now")}) == 0;
}

} // namespace

// Returns how many rows are marked at the end, whether or not the question was asked.
int MarkSessionStartups(QTreeWidget& list, QWidget* parent) {
    const QList<QTreeWidgetItem*> marked = MarkRows(list);
    // The order matters: the question comes last, so it appears only when there are marked rows
    // and the takeover is complete. In the other states the marks are set without asking.
    if (marked.isEmpty() || CheckTakeover() != TakeoverState::Complete ||
        !AskToTurnOff(parent, marked)) {
        return static_cast<int>(marked.size());
    }
    // Only the marked rows are turned off, with paths read from the view, whereas FinishTakeover
    // goes through the whole saved list.
    std::vector<std::filesystem::path> items;
    for (const QTreeWidgetItem* row : marked) {
        items.emplace_back(UnescapeStoredPath(StoredPathOfRow(*row).toStdString()));
    }
    if (const Status turnedOff = TurnOffStartupsOf(items); !turnedOff) {
        ShowPlainMessage(parent,
                         TakeoverTexts::tr("The startup applications could not be turned off."),
                         QString::fromStdString(turnedOff.error().detail));
    }
    // Marked again even after a failure, since some entries may have been turned off before it. If
    // two of three marked applications no longer start by themselves, their marks go and the
    // result is 1.
    return static_cast<int>(MarkRows(list).size());
}

void GiveBackWithQuestion(QWidget* parent) {
    const int answer =
        Ask(parent, TakeoverTexts::tr("Give your startup applications back to the desktop?"),
            TakeoverTexts::tr(
                "Lunavel turns back on every startup application it turned off and removes its "
                "launcher. Your list stays saved."),
            {TakeoverTexts::tr("Give back"), TakeoverTexts::tr("Cancel")});
    // Cancel is the last answer, so Escape also ends here without a change.
    if (answer == 0) {
        GiveBack(parent);
    }
}

} // namespace lunavel
