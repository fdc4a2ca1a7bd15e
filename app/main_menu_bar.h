// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "edit_commands.h"

#include <QObject>
#include <QStringView>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace lunavel {

// The program's one menu bar: its menus and items are made once, and every window that has a
// menu bar shows these same menus, in the interface language.
class MainMenuBar : public QObject {
    Q_OBJECT

public:
    MainMenuBar();
    ~MainMenuBar() override;

    // The item of that object name ("FileQuit", "mnuAbout", "EditCopy", ...), or null.
    QAction* Item(QStringView name) const;
    // From now on the item of that name runs `handler` when chosen, and is enabled. False when
    // there is no such item.
    bool Bind(QStringView name, std::function<void()> handler);
    // A new menu bar at the top of `window`, holding the shared menus.
    QMenuBar* NewBarFor(QWidget& window) const;
    // Puts the texts of the menus and their items in the interface language.
    void PutTexts();

private:
    void BuildFileMenu();
    void BuildEditMenu();

    std::unique_ptr<QMenu> fileMenu_;
    std::unique_ptr<QMenu> editMenu_;
    std::unique_ptr<QMenu> helpMenu_;
    EditCommands edit_;
};

} // namespace lunavel
