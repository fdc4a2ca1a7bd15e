// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>

namespace lunavel {

// A message box whose texts are never read as markup: they often hold names and paths from files,
// which could otherwise load pictures or show links. Qt reads the informative text as markup
// whatever setTextFormat says, so every label is set when the box is shown.
class PlainMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    int exec() override {
        for (QLabel* label : findChildren<QLabel*>()) {
            label->setTextFormat(Qt::PlainText);
        }
        return QMessageBox::exec();
    }
};

// A question that stays on screen until one of its buttons is pressed: Escape and the window's
// close button, which would otherwise count as one of the answers, do nothing.
class AnswerRequired : public PlainMessageBox {
public:
    using PlainMessageBox::PlainMessageBox;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        PlainMessageBox::keyPressEvent(event);
    }

    // A button ends the question by hiding it, never by closing it.
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// A simple message with one OK button, `detail` in smaller text below it when there is one.
inline void ShowPlainMessage(QWidget* parent, const QString& text, const QString& detail = {},
                             QMessageBox::Icon icon = QMessageBox::Warning) {
    PlainMessageBox message(icon, QString(), text, QMessageBox::Ok, parent);
    message.setInformativeText(detail);
    message.exec();
}

// One message about many files or entries: the first lines of `details`, and all of them on demand.
inline void ShowPlainMessage(QWidget* parent, const QString& text, const QStringList& details) {
    constexpr qsizetype kShownDetails = 8;
    PlainMessageBox box(QMessageBox::Warning, QString(), text, QMessageBox::Ok, parent);
    if (details.size() <= kShownDetails) {
        box.setInformativeText(details.join(u'\n'));
    } else {
        box.setInformativeText(details.first(kShownDetails).join(u'\n') +
                               QStringLiteral("\n(+%1)").arg(details.size() - kShownDetails));
        box.setDetailedText(details.join(u'\n'));
    }
    box.exec();
}

} // namespace lunavel
