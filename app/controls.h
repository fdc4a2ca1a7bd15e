// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

namespace lunavel {

// The control of that object name inside `window` itself, not inside a window it owns: the
// wizard floats over the main window and has controls of the same names.
template <typename Control = QWidget>
Control* FindControl(const QWidget& window, const QString& name) {
    for (Control* control : window.findChildren<Control*>(name)) {
        if (control->window() == &window) {
            return control;
        }
    }
    return nullptr;
}

// A new control of that object name at a fixed place in the window's layout.
template <typename Control>
Control* Place(QWidget& window, const char* name, const QRect& geometry) {
    auto* control = new Control(&window);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

} // namespace lunavel
