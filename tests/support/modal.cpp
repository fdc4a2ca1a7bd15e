// SPDX-License-Identifier: GPL-3.0-or-later
#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

namespace lunavel::test {
namespace {

// Answers Qt modal widgets from within the event loop that their own exec() runs. A 10 ms timer
// looks up the active modal, copies what it shows into a record, and then hands it to the next
// answer in the list. The record is taken first because an answer may close the widget. The
// constructors that take button names build such a list too, so its length is the number of modals
// to expect.
QString WithoutMnemonic(QString text) {
    // Of a doubled ampersand only the second goes: "&Save" gives "Save" and "A && B" gives "A &
    // B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

} // namespace

ModalRecord RecordModal(QWidget& modal) {
    ModalRecord record;
    record.className = QString::fromLatin1(modal.metaObject()->className());
    record.objectName = modal.objectName();
    record.title = modal.windowTitle();
    for (const QLabel* label : modal.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            record.texts.append(label->text());
            // One label of another format clears this for good; Qt::AutoText, QLabel's default,
            // counts as not plain even where the text holds no markup.
            record.plainText = record.plainText && label->textFormat() == Qt::PlainText;
            if (label->textInteractionFlags().testFlags(Qt::TextSelectableByMouse |
                                                        Qt::TextSelectableByKeyboard)) {
                record.selectable.append(label->text());
            }
        }
    }
    for (const QAbstractButton* button : modal.findChildren<QAbstractButton*>()) {
        record.buttons.append(WithoutMnemonic(button->text()));
    }
    return record;
}

bool PressButton(QWidget& modal, const QString& button) {
    for (QAbstractButton* candidate : modal.findChildren<QAbstractButton*>()) {
        if (candidate->objectName() == button || WithoutMnemonic(candidate->text()) == button) {
            candidate->click();
            return true;
        }
    }
    if (auto* dialog = qobject_cast<QDialog*>(&modal)) {
        // An exec() blocked on the dialog returns QDialog::Rejected.
        dialog->reject();
    } else {
        modal.close();
    }
    return false;
}

ModalAnswerer::Answer Press(const QString& button) {
    return [button](QWidget& modal) { return PressButton(modal, button); };
}

ModalAnswerer::ModalAnswerer(QString button, int count)
    : ModalAnswerer(std::vector<Answer>(static_cast<std::size_t>(count), Press(button))) {}

ModalAnswerer::ModalAnswerer(const QStringList& buttons)
    : ModalAnswerer([&buttons] {
          std::vector<Answer> answers;
          for (const QString& button : buttons) {
              answers.push_back(Press(button));
          }
          return answers;
      }()) {}

ModalAnswerer::ModalAnswerer(std::vector<Answer> answers)
    : answers_(std::move(answers)), count_(static_cast<int>(answers_.size())) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

bool ModalAnswerer::wait(std::chrono::milliseconds deadline) {
    QElapsedTimer clock;
    clock.start();
    while (answered_.size() < count_ && std::chrono::milliseconds(clock.elapsed()) < deadline) {
        // The deadline is checked only between these rounds of events, each asked to take at most
        // 10 ms.
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return answered_.size() >= count_;
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The same widget can stay active for a moment after its button was pressed.
    if (modal == nullptr || modal == last_ || answered_.size() >= count_) {
        return;
    }
    // Set before the answer runs, so that a poll nested in the answer's own event loop leaves this
    // widget alone. A QPointer turns null when the widget is destroyed, so a later modal at the
    // same address is still answered.
    last_ = modal;
    ModalRecord record = RecordModal(*modal);
    record.pressed = answers_[static_cast<std::size_t>(answered_.size())](*modal);
    answered_.append(record);
}

} // namespace lunavel::test
