#include "modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QRegularExpression>

namespace lunavel::test {
namespace {

QString WithoutMnemonic(QString text) {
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
            record.plainText = record.plainText && label->textFormat() == Qt::PlainText;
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
        dialog->reject();
    } else {
        modal.close();
    }
    return false;
}

ModalAnswerer::ModalAnswerer(QString button, int count)
    : ModalAnswerer(QStringList(count, button)) {}

ModalAnswerer::ModalAnswerer(QStringList buttons) : buttons_(std::move(buttons)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

bool ModalAnswerer::wait(std::chrono::milliseconds deadline) {
    QElapsedTimer clock;
    clock.start();
    while (answered_.size() < buttons_.size() &&
           std::chrono::milliseconds(clock.elapsed()) < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return answered_.size() >= buttons_.size();
}

void ModalAnswerer::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    // The same widget can stay active for a moment after its button was pressed.
    if (modal == nullptr || modal == last_ || answered_.size() >= buttons_.size()) {
        return;
    }
    last_ = modal;
    ModalRecord record = RecordModal(*modal);
    record.pressed = PressButton(*modal, buttons_.at(answered_.size()));
    answered_.append(record);
}

} // namespace lunavel::test
