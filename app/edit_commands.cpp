// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>

namespace lunavel {
namespace {

// Lets menu items edit whichever text field has the keyboard focus. EditCommands remembers the
// focused widget as its target and listens to that widget and the clipboard; each change leads to
// Refresh, which enables the items by CanPerform. A triggered item goes through Perform, which
// asks CanPerform again before it touches the field. Widgets other than a QLineEdit can become the
// target too, but they support no command.
bool ClipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

// The rules of QLineEdit's own context menu: a password is never copied out.
bool CanPerform(const QLineEdit& field, EditCommand command) {
    // Only the Normal echo mode counts as shown, so Cut and Copy are refused in the other modes.
    // Clear is not, since it puts nothing on the clipboard.
    const bool shown = field.echoMode() == QLineEdit::Normal;
    const bool writable = !field.isReadOnly();
    switch (command) {
    case EditCommand::Undo:
        return field.isUndoAvailable();
    case EditCommand::Cut:
        return writable && shown && field.hasSelectedText();
    case EditCommand::Copy:
        return shown && field.hasSelectedText();
    case EditCommand::Paste:
        return writable && ClipboardHasText();
    case EditCommand::Clear:
        return writable && field.hasSelectedText();
    case EditCommand::SelectAll:
        return !field.text().isEmpty();
    }
    return false;
}

void Perform(QLineEdit& field, EditCommand command) {
    switch (command) {
    case EditCommand::Undo:
        field.undo();
        break;
    case EditCommand::Cut:
        field.cut();
        break;
    case EditCommand::Copy:
        field.copy();
        break;
    case EditCommand::Paste:
        field.paste();
        break;
    case EditCommand::Clear:
        // del() without a selection would delete the character after the cursor; CanPerform lets
        // Clear through only with a selection.
        field.del();
        break;
    case EditCommand::SelectAll:
        field.selectAll();
        break;
    }
}

bool IsMenu(const QWidget* widget) {
    return qobject_cast<const QMenuBar*>(widget) != nullptr ||
           qobject_cast<const QMenu*>(widget) != nullptr;
}

} // namespace

bool CanPerform(const QWidget& widget, EditCommand command) {
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return CanPerform(*field, command);
    }
    return false;
}

void Perform(QWidget& widget, EditCommand command) {
    // Asked again because an item's enabled state can be out of date: setReadOnly(), for one,
    // sends no signal that leads to Refresh.
    if (!CanPerform(widget, command)) {
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(&widget)) {
        // The QLineEdit overload is the closer match, so this does not call itself.
        Perform(*field, command);
    }
}

EditCommands::EditCommands(QObject* parent) : QObject(parent) {
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* /*old*/, QWidget* now) { FollowFocus(now); });
    // Paste depends on the clipboard, which can change while the focus stays put.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &EditCommands::Refresh);
    // Takes up a widget that already had the focus before the signal was connected.
    FollowFocus(QApplication::focusWidget());
}

void EditCommands::Bind(QAction& item, EditCommand command) {
    items_.append({&item, command});
    connect(&item, &QAction::triggered, this, [this, command] {
        // The target is read when the item is triggered, not when it is bound, so one item serves
        // each field in turn.
        if (target_ != nullptr) {
            Perform(*target_, command);
        }
    });
    Refresh();
}

void EditCommands::Refresh() {
    for (const auto& [item, command] : items_) {
        // An action that has been deleted leaves a null pointer in the list.
        if (item != nullptr) {
            item->setEnabled(target_ != nullptr && CanPerform(*target_, command));
        }
    }
}

// With field A focused, opening a menu leaves A as the target, so Cut acts on A. When the focus
// returns to A, nothing is connected a second time.
void EditCommands::FollowFocus(QWidget* now) {
    // Nothing has the focus while another program is active; a menu takes it only to be used.
    if (now == nullptr || IsMenu(now) || now == target_) {
        return;
    }
    // Otherwise fields left earlier would go on causing refreshes, and returning to one would
    // double its connections.
    for (const QMetaObject::Connection& connection : targetSignals_) {
        disconnect(connection);
    }
    targetSignals_.clear();
    target_ = now;
    // The QPointer is already null when destroyed is sent, so this refresh disables the items.
    targetSignals_.append(connect(now, &QObject::destroyed, this, &EditCommands::Refresh));
    if (auto* field = qobject_cast<QLineEdit*>(now)) {
        targetSignals_.append(
            connect(field, &QLineEdit::textChanged, this, &EditCommands::Refresh));
        targetSignals_.append(
            connect(field, &QLineEdit::selectionChanged, this, &EditCommands::Refresh));
    }
    Refresh();
}

} // namespace lunavel
