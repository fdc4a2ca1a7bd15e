#include "app.h"

#include "about_box.h"
#include "locale_probe.h"
#include "main_menu_bar.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "plain_message_box.h"
#include "texts.h"
#include "wizard/window2.h"

namespace lunavel {
namespace {

QString UnreadableMessage(bool french) {
    return french ? QStringLiteral("Le fichier lunavel.xql n'a pas pu être lu ; la liste reste "
                                   "vide.\n\n")
                  : QStringLiteral("The file lunavel.xql could not be read; the list stays "
                                   "empty.\n\n");
}

} // namespace

App::App(int& argc, char** argv, UpdateServer updates)
    : QApplication(argc, argv), updates_(std::move(updates)) {
    setApplicationName(QStringLiteral("Lunavel"));
    setApplicationVersion(QStringLiteral(LUNAVEL_VERSION));
    mainMenuBar_ = std::make_unique<MainMenuBar>();
    BindMenuCommands();
}

App::~App() {
    // A window already deleted with its owner has left a null pointer behind.
    for (const QPointer<QWidget>& window : keptWindows_) {
        delete window.data();
    }
}

void App::BindMenuCommands() {
    MainMenuBar& menus = *mainMenuBar_;
    menus.Bind(u"mnuAbout", [this] { _mnuAbout_Action(1); });
    menus.Bind(u"mnuCheckUpdate", [this] { _mnuCheckUpdate_Action(); });
}

bool App::_mnuAbout_Action(int /*index*/) {
    AboutBox box(activeWindow());
    box.exec();
    return true;
}

bool App::_mnuCheckUpdate_Action() {
    CheckForUpdate(updates_, QStringLiteral(LUNAVEL_VERSION), activeWindow());
    return true;
}

void App::KeepUntilExit(QWidget& window) {
    keptWindows_.append(&window);
}

void App::Event_Opening() {
    LangFR = IsFrenchLocale(LocaleProbe());
    ApplyCatalogue(Window1::Instance());
    ShowItemFile(ReadItemFile());
}

void App::ShowItemFile(const ItemFileOutcome& outcome) {
    using Kind = ItemFileOutcome::Kind;
    if (outcome.kind == Kind::Missing) {
        Window2::Instance().show();
        return;
    }
    QTreeWidget& list = Window1::Instance().ListBox1();
    ShowLoadedItems(list, outcome.records);
    const QString error = QString::fromStdString(outcome.error);
    switch (outcome.kind) {
    case Kind::Malformed:
        ShowStartMessage(QStringLiteral("XML error: ") + error);
        break;
    case Kind::Unreadable:
        ShowStartMessage(UnreadableMessage(LangFR) + error);
        break;
    case Kind::Missing:
    case Kind::Read:
        break;
    }
}

void App::ShowStartMessage(const QString& text) {
    PlainMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("StartMessage"));
    box.exec();
}

} // namespace lunavel
