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

} // namespace lunavel
