// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

namespace lunavel {

// The About box: the program's picture, name and version, a link to the maker's web site and the
// maker's notice. Untitled, not resizable, closed only with its close button.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);

    // The pointer over the link turns into a pointing hand, and back into the arrow.
    void Label_url_MouseEnter();
    void Label_url_MouseExit();
    // A press on the link opens the web site; the box stays open.
    void Label_url_MouseDown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void FitToTexts();
    void CentreOnScreen();

    QLabel* labelUrl_ = nullptr;
};

} // namespace lunavel
