#pragma once

#include <QLabel>
#include <QMessageBox>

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

// A simple message with one OK button, `detail` in smaller text below it when there is one.
inline void ShowPlainMessage(QWidget* parent, const QString& text, const QString& detail = {},
                             QMessageBox::Icon icon = QMessageBox::Warning) {
    PlainMessageBox message(icon, QString(), text, QMessageBox::Ok, parent);
    message.setInformativeText(detail);
    message.exec();
}

} // namespace lunavel
