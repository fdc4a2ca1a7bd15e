// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <utility>

class QAction;
class QWidget;

namespace lunavel {

// The standard editing commands of the Edit menu.
enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };

// Whether `widget` can carry out `command` now: a text field with a selection can copy, one
// that is read-only cannot paste, a list can do none of them.
bool CanPerform(const QWidget& widget, EditCommand command);

// Carries out `command` on `widget` when it can.
void Perform(QWidget& widget, EditCommand command);

// Applies the editing commands to the widget that has the keyboard focus, and keeps each of their
// menu items enabled only while that widget can carry it out.
class EditCommands : public QObject {
    Q_OBJECT

public:
    explicit EditCommands(QObject* parent = nullptr);

    // The item carries out `command` from now on.
    void Bind(QAction& item, EditCommand command);
    // Enables the items that the focused widget can carry out, disables the others.
    void Refresh();

private:
    void FollowFocus(QWidget* now);

    // The focused widget, kept while the focus is on a menu: the commands act on what was
    // focused before it.
    QPointer<QWidget> target_;
    QList<QMetaObject::Connection> targetSignals_;
    QList<std::pair<QPointer<QAction>, EditCommand>> items_;
};

} // namespace lunavel
