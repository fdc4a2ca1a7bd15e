// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_menu_bar.h"

#include "app.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace lunavel {
namespace {

std::unique_ptr<QMenu> NewMenu(const char* name, const QString& title) {
    auto menu = std::make_unique<QMenu>(title);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// An item that does nothing until something handles it. Its role tells a desktop with an
// application menu (macOS) where it belongs.
QAction* AddItem(QMenu& menu, const char* name, const QString& text,
                 const QKeySequence& shortcut = {}, QAction::MenuRole role = QAction::NoRole) {
    QAction* item = menu.addAction(text);
    item->setObjectName(QString::fromLatin1(name));
    item->setShortcut(shortcut);
    item->setMenuRole(role);
    item->setEnabled(false);
    return item;
}

void AddSeparator(QMenu& menu, const char* name) {
    menu.addSeparator()->setObjectName(QString::fromLatin1(name));
}

} // namespace

MainMenuBar::MainMenuBar()
    : fileMenu_(NewMenu("FileMenu", QStringLiteral("&Fichier"))),
      editMenu_(NewMenu("EditMenu", QStringLiteral("&Edition"))),
      helpMenu_(NewMenu("HelpMenu", QStringLiteral("&Aide"))) {
    BuildFileMenu();
    BuildEditMenu();
}

MainMenuBar::~MainMenuBar() = default;

void MainMenuBar::BuildFileMenu() {
    QMenu& menu = *fileMenu_;
    // Quitting and the About box are reached from every window, not only the one with the bar.
    AddItem(menu, "FileQuit", QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
            QAction::QuitRole)
        ->setShortcutContext(Qt::ApplicationShortcut);
    AddItem(menu, "mnuAbout", QStringLiteral("A propos de ") + App::DisplayName(),
            QKeySequence(Qt::CTRL | Qt::Key_I), QAction::AboutRole)
        ->setShortcutContext(Qt::ApplicationShortcut);
    AddSeparator(menu, "Separator1");
#if LUNAVEL_UPDATE_CHECK
    AddItem(menu, "mnuCheckUpdate", QStringLiteral("Rechercher les mises à jour..."), {},
            QAction::ApplicationSpecificRole);
#endif
    AddSeparator(menu, "Separator2");
    // Its text follows the interface language, set once the language is known.
    AddItem(menu, "mnuGiveBack", QStringLiteral("Rendre au bureau…"), {},
            QAction::ApplicationSpecificRole);
}

void MainMenuBar::BuildEditMenu() {
    QMenu& menu = *editMenu_;
    const struct {
        const char* name;
        QString text;
        QKeySequence shortcut;
        EditCommand command;
    } items[] = {
        {"EditUndo", QStringLiteral("&Annuler"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         EditCommand::Undo},
        {"EditCut", QStringLiteral("C&ouper"), QKeySequence(Qt::CTRL | Qt::Key_X),
         EditCommand::Cut},
        {"EditCopy", QStringLiteral("&Copier"), QKeySequence(Qt::CTRL | Qt::Key_C),
         EditCommand::Copy},
        {"EditPaste", QStringLiteral("Co&ller"), QKeySequence(Qt::CTRL | Qt::Key_V),
         EditCommand::Paste},
        {"EditClear", QStringLiteral("&Delete"), {}, EditCommand::Clear},
        {"EditSelectAll", QStringLiteral("Tout &sélectionner"), QKeySequence(Qt::CTRL | Qt::Key_A),
         EditCommand::SelectAll},
    };
    for (const auto& item : items) {
        if (item.command == EditCommand::Cut) {
            AddSeparator(menu, "EditSeparator1");
        } else if (item.command == EditCommand::SelectAll) {
            AddSeparator(menu, "EditSeparator2");
        }
        edit_.Bind(*AddItem(menu, item.name, item.text, item.shortcut), item.command);
    }
    // A widget's state can change without a signal (made read-only): look again before showing.
    connect(editMenu_.get(), &QMenu::aboutToShow, &edit_, &EditCommands::Refresh);
}

QAction* MainMenuBar::Item(QStringView name) const {
    for (const QMenu* menu : {fileMenu_.get(), editMenu_.get(), helpMenu_.get()}) {
        for (QAction* item : menu->actions()) {
            if (item->objectName() == name) {
                return item;
            }
        }
    }
    return nullptr;
}

bool MainMenuBar::Bind(QStringView name, std::function<void()> handler) {
    QAction* item = Item(name);
    if (item == nullptr) {
        return false;
    }
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    item->setEnabled(true);
    return true;
}

QMenuBar* MainMenuBar::NewBarFor(QWidget& window) const {
    auto* bar = new QMenuBar(&window);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    for (QMenu* menu : {fileMenu_.get(), editMenu_.get(), helpMenu_.get()}) {
        bar->addMenu(menu);
    }
    return bar;
}

} // namespace lunavel
