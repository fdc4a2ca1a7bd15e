// SPDX-License-Identifier: GPL-3.0-or-later
#include "takeover.h"

#include "app.h"
#include "mainwindow/item_list.h"
#include "plain_message_box.h"
#include "system_services.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace lunavel {
namespace {

QString Text(bool french, const char* fr, const char* en) {
    return QString::fromUtf8(french ? fr : en);
}

std::vector<std::filesystem::path> SavedItems() {
    std::vector<std::filesystem::path> items;
    for (const ItemRecord& record : ReadItemFile().records) {
        items.emplace_back(UnescapeStoredPath(record.path));
    }
    return items;
}

QString Failure(const Status& status) {
    return status ? QString() : QString::fromStdString(status.error());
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
        buttons.append(question.addButton(answer, buttons.isEmpty() ? QMessageBox::AcceptRole
                                                                    : QMessageBox::RejectRole));
    }
    question.setDefaultButton(buttons.constFirst());
    question.setEscapeButton(buttons.constLast());
    question.exec();
    return static_cast<int>(buttons.indexOf(question.clickedButton()));
}

void GiveBack(QWidget* parent, bool french) {
    if (const Status given = GiveBackToDesktop(); !given) {
        ShowPlainMessage(parent,
                         Text(french,
                              "Vos applications au démarrage n'ont pas pu être toutes rendues "
                              "au bureau.",
                              "Not all of your startup applications could be given back to the "
                              "desktop."),
                         QString::fromStdString(given.error()));
        return;
    }
    ShowPlainMessage(parent,
                     Text(french, "Vos applications au démarrage ont été rendues au bureau.",
                          "Your startup applications have been given back to the desktop."),
                     Text(french, "Votre liste reste enregistrée dans Lunavel.",
                          "Your list stays saved in Lunavel."),
                     QMessageBox::Information);
}

void Finish(QWidget* parent, bool french) {
    if (const QString failure = FinishTakeover(); !failure.isEmpty()) {
        ShowPlainMessage(parent,
                         Text(french, "La configuration n'a pas pu être terminée.",
                              "The setup could not be finished."),
                         failure);
    }
}

} // namespace

LauncherRegistration RegisterLauncher() {
    LoginItemsList loginItems = OpenLoginItemsList();
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    InsertLoginItem(loginItems,
                    Text(App::Instance().LangFR, "Lunavel : ouvrir mes applications",
                         "Lunavel: open my applications")
                        .toStdString(),
                    LauncherToRegister(programFolder));
    const LoginItemsStatus status = LoginItemsLastError(loginItems);
    return {status, status > 0 ? QString::fromStdString(loginItems.lastErrorDetail()) : QString()};
}

QString FinishTakeover() {
    if (const LauncherRegistration registered = RegisterLauncher(); registered.status > 0) {
        return registered.detail;
    }
    if (const Status turnedOff = TurnOffStartupsOf(SavedItems()); !turnedOff) {
        return Failure(turnedOff);
    }
    return Failure(CompleteTakeover());
}

void CheckTakeoverAtStart(QWidget* parent, bool french) {
    const TakeoverState state = CheckTakeover();
    if (state != TakeoverState::Unfinished && state != TakeoverState::LauncherMissing) {
        return;
    }
    const bool unfinished = state == TakeoverState::Unfinished;
    const QString text =
        unfinished ? Text(french, "La configuration de Lunavel n'a pas été terminée.",
                          "Lunavel's setup was not finished.")
                   : Text(french,
                          "Le lanceur de Lunavel n'est plus dans les applications au démarrage "
                          "de votre session.",
                          "Lunavel's launcher is no longer among your session's startup "
                          "applications.");
    const QString explanation =
        unfinished
            ? Text(french,
                   "Terminez-la pour que Lunavel ouvre votre liste à chaque ouverture de session, "
                   "ou rendez vos applications au démarrage au bureau pour qu'il les ouvre comme "
                   "avant.",
                   "Finish it so that Lunavel opens your list at every login, or give your "
                   "startup applications back to the desktop so that it opens them as before.")
            : Text(french,
                   "Vos applications au démarrage sont désactivées dans le bureau : à la "
                   "prochaine ouverture de session, aucune ne s'ouvrirait. Remettez le lanceur en "
                   "place, ou rendez-les au bureau.",
                   "Your startup applications are turned off in the desktop: at the next login "
                   "none of them would open. Put the launcher back, or give them back to the "
                   "desktop.");
    const int answer =
        Ask(parent, text, explanation,
            {unfinished ? Text(french, "Terminer la configuration", "Finish the setup")
                        : Text(french, "Remettre le lanceur", "Put the launcher back"),
             Text(french, "Rendre au bureau", "Give back to the desktop"),
             Text(french, "Plus tard", "Later")});
    if (answer == 0) {
        Finish(parent, french);
    } else if (answer == 1) {
        GiveBack(parent, french);
    }
}

void GiveBackWithoutList(QWidget* parent, bool french) {
    if (CheckTakeover() == TakeoverState::None) {
        return;
    }
    const Status given = GiveBackToDesktop();
    ShowPlainMessage(
        parent,
        given ? Text(french,
                     "La liste de Lunavel a disparu : vos applications au démarrage ont été "
                     "rendues au bureau, et l'assistant peut les reprendre.",
                     "Lunavel's list is gone: your startup applications have been given back to "
                     "the desktop, and the wizard can take them over again.")
              : Text(french,
                     "La liste de Lunavel a disparu, et vos applications au démarrage n'ont pas "
                     "pu être toutes rendues au bureau.",
                     "Lunavel's list is gone, and not all of your startup applications could be "
                     "given back to the desktop."),
        given ? QString() : QString::fromStdString(given.error()),
        given ? QMessageBox::Information : QMessageBox::Warning);
}

namespace {

QList<QTreeWidgetItem*> MarkRows(QTreeWidget& list, bool french) {
    const SessionStartups session;
    QList<QTreeWidgetItem*> marked;
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        QTreeWidgetItem& row = *list.topLevelItem(index);
        const bool started =
            session.StartsItself(UnescapeStoredPath(StoredPathOfRow(row).toStdString()));
        row.setIcon(kTypeColumn,
                    started ? list.style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
        row.setToolTip(kTypeColumn,
                       started ? Text(french,
                                      "Votre session ouvre aussi cette application elle-même ; "
                                      "Lunavel la lui laisse.",
                                      "Your session also starts this application itself; Lunavel "
                                      "leaves it to the session.")
                               : QString());
        if (started) {
            marked.append(&row);
        }
    }
    return marked;
}

bool AskToTurnOff(QWidget* parent, bool french, const QList<QTreeWidgetItem*>& rows) {
    QStringList names;
    for (const QTreeWidgetItem* row : rows) {
        names.append(row->text(kNameColumn));
    }
    return Ask(parent,
               Text(french, "Votre session ouvre aussi elle-même des applications de votre liste.",
                    "Your session also starts applications of your list itself."),
               Text(french,
                    "Elles ont remis leur propre entrée dans les applications au démarrage. "
                    "Lunavel les laisse à la session, qui ne les masque pas et ne suit pas votre "
                    "ordre. Désactiver ces entrées pour que Lunavel les ouvre ?\n\n",
                    "They have put their own entry back among the startup applications. Lunavel "
                    "leaves them to the session, which neither hides them nor keeps your order. "
                    "Turn these entries off so that Lunavel opens them?\n\n") +
                   names.join(u'\n'),
               {Text(french, "Désactiver", "Turn off"),
                Text(french, "Pas maintenant", "Not now")}) == 0;
}

} // namespace

int MarkSessionStartups(QTreeWidget& list, QWidget* parent, bool french) {
    const QList<QTreeWidgetItem*> marked = MarkRows(list, french);
    if (marked.isEmpty() || CheckTakeover() != TakeoverState::Complete ||
        !AskToTurnOff(parent, french, marked)) {
        return static_cast<int>(marked.size());
    }
    std::vector<std::filesystem::path> items;
    for (const QTreeWidgetItem* row : marked) {
        items.emplace_back(UnescapeStoredPath(StoredPathOfRow(*row).toStdString()));
    }
    if (const Status turnedOff = TurnOffStartupsOf(items); !turnedOff) {
        ShowPlainMessage(parent,
                         Text(french,
                              "Les applications au démarrage n'ont pas pu être désactivées.",
                              "The startup applications could not be turned off."),
                         QString::fromStdString(turnedOff.error()));
    }
    return static_cast<int>(MarkRows(list, french).size());
}

void GiveBackWithQuestion(QWidget* parent, bool french) {
    const int answer =
        Ask(parent,
            Text(french, "Rendre vos applications au démarrage au bureau ?",
                 "Give your startup applications back to the desktop?"),
            Text(french,
                 "Lunavel réactive chaque application au démarrage qu'il a désactivée et retire "
                 "son lanceur. Votre liste reste enregistrée.",
                 "Lunavel turns back on every startup application it turned off and removes its "
                 "launcher. Your list stays saved."),
            {Text(french, "Rendre au bureau", "Give back"), Text(french, "Annuler", "Cancel")});
    if (answer == 0) {
        GiveBack(parent, french);
    }
}

} // namespace lunavel
