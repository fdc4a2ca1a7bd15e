// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_menu_bar.h"

#include "app.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace lunavel {
namespace {

// The text of each menu and item, by object name; "%1" stands for the program's name.
struct MenuText {
    const char* name;
    const char* source;
};

// Texts are only marked for translation here; PutTexts looks them up with tr(), so the context
// given must stay the class's full name. Each name must equal the object name set when the menu or
// item is built. An entry that matches nothing is skipped, as "mnuCheckUpdate" is when the update
// check is compiled out.
constexpr MenuText kMenuTexts[] = {
    {"FileMenu", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&File")},
    {"EditMenu", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Edit")},
    {"HelpMenu", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Help")},
    {"FileQuit", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Quit")},
    {"mnuAbout", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "About %1")},
    {"mnuCheckUpdate", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "Check for Updates...")},
    {"mnuGiveBack", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "Give back to the desktop…")},
    {"EditUndo", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Undo")},
    {"EditCut", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "Cu&t")},
    {"EditCopy", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Copy")},
    {"EditPaste", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Paste")},
    {"EditClear", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "&Delete")},
    {"EditSelectAll", QT_TRANSLATE_NOOP("lunavel::MainMenuBar", "Select &All")},
};

// The menu gets no parent, so the unique_ptr is its only owner.
std::unique_ptr<QMenu> NewMenu(const char* name) {
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

// An item that does nothing until something handles it. Its role tells a desktop with an
// application menu (macOS) where it belongs.
QAction* AddItem(QMenu& menu, const char* name, const QKeySequence& shortcut = {},
                 QAction::MenuRole role = QAction::NoRole) {
    // The text stays empty until PutTexts finds the item by its object name. The menu owns the
    // item.
    QAction* item = menu.addAction(QString());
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

// The texts come last because PutTexts can only name items that already exist.
MainMenuBar::MainMenuBar()
    : fileMenu_(NewMenu("FileMenu")), editMenu_(NewMenu("EditMenu")),
      helpMenu_(NewMenu("HelpMenu")) {
    BuildFileMenu();
    BuildEditMenu();
    PutTexts();
}

// Defined here, where QMenu is a complete type, since the header only declares it and unique_ptr
// needs the full type to delete the menus.
MainMenuBar::~MainMenuBar() = default;

void MainMenuBar::BuildFileMenu() {
    QMenu& menu = *fileMenu_;
    // Quitting and the About box are reached from every window, not only the one with the bar.
    AddItem(menu, "FileQuit", QKeySequence(Qt::CTRL | Qt::Key_Q), QAction::QuitRole)
        ->setShortcutContext(Qt::ApplicationShortcut);
    AddItem(menu, "mnuAbout", QKeySequence(Qt::CTRL | Qt::Key_I), QAction::AboutRole)
        ->setShortcutContext(Qt::ApplicationShortcut);
    AddSeparator(menu, "Separator1");
#if LUNAVEL_UPDATE_CHECK
    AddItem(menu, "mnuCheckUpdate", {}, QAction::ApplicationSpecificRole);
#endif
    AddSeparator(menu, "Separator2");
    AddItem(menu, "mnuGiveBack", {}, QAction::ApplicationSpecificRole);
}

void MainMenuBar::BuildEditMenu() {
    QMenu& menu = *editMenu_;
    const struct {
        const char* name;
        QKeySequence shortcut;
        EditCommand command;
    } items[] = {
        {"EditUndo", QKeySequence(Qt::CTRL | Qt::Key_Z), EditCommand::Undo},
        {"EditCut", QKeySequence(Qt::CTRL | Qt::Key_X), EditCommand::Cut},
        {"EditCopy", QKeySequence(Qt::CTRL | Qt::Key_C), EditCommand::Copy},
        {"EditPaste", QKeySequence(Qt::CTRL | Qt::Key_V), EditCommand::Paste},
        {"EditClear", {}, EditCommand::Clear},
        {"EditSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A), EditCommand::SelectAll},
    };
    // A separator goes in just before Cut and just before Select All, which gives the groups Undo,
    // then Cut to Delete, then Select All. Reordering the table moves the separators along with
    // those two commands.
    for (const auto& item : items) {
        if (item.command == EditCommand::Cut) {
            AddSeparator(menu, "EditSeparator1");
        } else if (item.command == EditCommand::SelectAll) {
            AddSeparator(menu, "EditSeparator2");
        }
        edit_.Bind(*AddItem(menu, item.name, item.shortcut), item.command);
    }
    // A widget's state can change without a signal (made read-only): look again before showing.
    connect(editMenu_.get(), &QMenu::aboutToShow, &edit_, &EditCommands::Refresh);
}

void MainMenuBar::PutTexts() {
    for (const MenuText& text : kMenuTexts) {
        const QString name = QString::fromLatin1(text.name);
        QString translated = tr(text.source);
        // QString::arg warns when the text has no place marker, so only texts with "%1" get the
        // program's name.
        if (translated.contains(QLatin1String("%1"))) {
            translated = translated.arg(App::DisplayName());
        }
        // Menus and items share one table, so each name is tried against both. Running this again
        // replaces the texts in place, leaving handlers and enabled states alone.
        if (QAction* item = Item(name)) {
            item->setText(translated);
        }
        for (QMenu* menu : {fileMenu_.get(), editMenu_.get(), helpMenu_.get()}) {
            if (menu->objectName() == name) {
                menu->setTitle(translated);
            }
        }
    }
}

// Searches the items of the three menus, not the menus themselves: "FileMenu" gives null, while a
// separator's name such as "Separator1" does find its action.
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
    // Connecting does not replace an earlier handler: binding the same name twice makes both run,
    // in the order they were bound. The connection ends with this object.
    connect(item, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    item->setEnabled(true);
    return true;
}

QMenuBar* MainMenuBar::NewBarFor(QWidget& window) const {
    // The window owns the bar, but addMenu does not take ownership of the menus, so they outlive
    // any window that is closed. As the bars share the same menus, a change of text or enabled
    // state shows in all of them at once.
    auto* bar = new QMenuBar(&window);
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    for (QMenu* menu : {fileMenu_.get(), editMenu_.get(), helpMenu_.get()}) {
        bar->addMenu(menu);
    }
    return bar;
}

} // namespace lunavel
