// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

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

// A text wider than its control, as a translation or a wide system font can make it, is set in a
// smaller size rather than clipped: the control keeps its place in the layout. Each new text
// starts from the size the control was built with, so a shorter one gets it back.
void FitText(QWidget& control);

// Grows a label whose place is too small for its text, as a font with taller lines or wider
// letters than the layout was drawn for makes it: to the height its text needs at its width, and
// to the width too when it does not wrap. It grows from the side its alignment holds to (the
// middle of its place for a centred one), stays inside its window's width, and is never made
// smaller than the place it was first given, which a shorter text or a smaller font gets back.
void FitLabelToText(QLabel& label);

} // namespace lunavel
