// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

namespace lunavel::test {

// What a modal widget showed when the test answered it.
struct ModalRecord {
    QString className; // "QMessageBox", "QFileDialog", ...
    QString objectName;
    QString title;
    QStringList texts;      // the non-empty texts of its labels, in child order
    bool plainText = true;  // every one of those labels shows its text as it is, never as markup
    QStringList selectable; // those of the texts that can be selected by mouse and by keyboard
    QStringList buttons;    // the texts of its buttons, mnemonics removed
    bool pressed = false;   // false when no button matched and the widget was rejected instead
};

// The texts and buttons a modal widget shows now.
ModalRecord RecordModal(QWidget& modal);

// Presses the button of `modal` whose object name or text (mnemonics removed) is `button`; when
// none matches the widget is closed as rejected, so that a test never hangs on it.
bool PressButton(QWidget& modal, const QString& button);

// Answers the next modal widget that becomes active: records its texts and presses `button`.
// Create it before the call that shows the modal; it polls from the event loop that the modal
// runs, so it also works while that call is blocked in exec().
class ModalAnswerer : public QObject {
public:
    // Answers a modal widget: true when it was answered as the test meant.
    using Answer = std::function<bool(QWidget& modal)>;

    explicit ModalAnswerer(QString button, int count = 1);
    // One answer for each modal in turn.
    explicit ModalAnswerer(std::vector<Answer> answers);
    // Answers as many modals as there are buttons, the first with the first button, and so on.
    explicit ModalAnswerer(const QStringList& buttons);

    // Every modal answered so far, in order.
    const QList<ModalRecord>& answered() const { return answered_; }
    // Runs the event loop until `count` modals were answered or the deadline passed.
    bool wait(std::chrono::milliseconds deadline = std::chrono::seconds(10));

private:
    void poll();

    std::vector<Answer> answers_;
    int count_;
    QTimer timer_;
    QPointer<QWidget> last_;
    QList<ModalRecord> answered_;
};

// The answer that presses that button.
ModalAnswerer::Answer Press(const QString& button);

} // namespace lunavel::test
