// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_box.h"

#include "app.h"
#include "controls.h"
#include "web_site.h"
#include "wizard/picture_canvas.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace lunavel {
namespace {

// Shows a small fixed-size dialog with a picture and four labels at set positions, and opens the
// web site when one of the labels is pressed. The constructor fixes the size, builds the contents
// and then centres the box. The link is an ordinary label whose events the dialog filters:
// eventFilter turns pointer and press events into calls of the Label_url methods.
constexpr Qt::WindowFlags kWindowKind =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

constexpr QSize kLaidOutSize(285, 240);
// Below the notice, as the layout has it.
constexpr int kBottomMargin = 9;

// Positions are logical pixels, so sizes in points are taken as pixels as well.
QFont FontOfSize(const QLabel& label, int size) {
    // Works on a copy of the label's font, so family and weight stay as they are; the caller has
    // to set the result on the label.
    QFont font = label.font();
    font.setPixelSize(size);
    return font;
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent, kWindowKind) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QString());
    setFixedSize(kLaidOutSize);
    setModal(true);
    BuildLayout();
    FitToTexts();
    CentreOnScreen();
}

void AboutBox::BuildLayout() {
    Place<PictureCanvas>(*this, "Canvas1", {113, 20, 64, 64})
        ->setPicture(QStringLiteral("icon_32x322x"));

    auto* label1 = Place<QLabel>(*this, "Label1", {58, 96, 169, 20});
    label1->setText(App::DisplayName());
    label1->setAlignment(Qt::AlignCenter);
    QFont bold = label1->font();
    bold.setBold(true);
    label1->setFont(bold);

    auto* labelVersion = Place<QLabel>(*this, "Label_version", {106, 128, 82, 20});
    labelVersion->setText(tr("Version %1").arg(QStringLiteral(LUNAVEL_VERSION)));
    labelVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    labelVersion->setFont(FontOfSize(*labelVersion, 11));

    labelUrl_ = Place<QLabel>(*this, "Label_url", {20, 151, 245, 20});
    labelUrl_->setText(tr("Click here to visit our web site"));
    labelUrl_->setAlignment(Qt::AlignCenter);
    QFont link = FontOfSize(*labelUrl_, 11);
    link.setUnderline(true);
    labelUrl_->setFont(link);
    QPalette blue = labelUrl_->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    labelUrl_->setPalette(blue);
    labelUrl_->installEventFilter(this);

    auto* label4 = Place<QLabel>(*this, "Label4", {20, 190, 240, 41});
    label4->setText(tr("© 2026 The Lunavel developers\n"
                       "Free software, with no warranty.\n"
                       "Licence: GNU GPL version 3 or later"));
    label4->setAlignment(Qt::AlignCenter);
    label4->setFont(FontOfSize(*label4, 10));

    // Stays after the last label, since it reaches only the labels that exist by now. Plain text
    // keeps Qt from taking a text for rich text and reading it as markup.
    for (QLabel* label : findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

// A font with taller lines than the layout was drawn for makes the texts taller: the box grows
// to hold them, its margin below the notice kept.
void AboutBox::FitToTexts() {
    for (QLabel* label : findChildren<QLabel*>()) {
        FitLabelToText(*label);
    }
    const int bottom = childrenRect().bottom() + 1 + kBottomMargin;
    setFixedSize(kLaidOutSize.width(), std::max(kLaidOutSize.height(), bottom));
}

// The box itself, not its frame, whose size is not known before it is shown.
void AboutBox::CentreOnScreen() {
    // Without a primary screen the position is left to Qt. In a free area of 1920 by 1040 at (0,
    // 0), the box lands at x = 960 - 142 = 818 and y = 520 - 120 = 400.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
}

void AboutBox::Label_url_MouseEnter() {
    labelUrl_->setCursor(Qt::PointingHandCursor);
}

void AboutBox::Label_url_MouseExit() {
    labelUrl_->setCursor(Qt::ArrowCursor);
}

void AboutBox::Label_url_MouseDown() {
    OpenWebSite(this);
}

// True ends a press here, before the label sees it; enter and leave return false, so the label
// still gets them.
bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched != labelUrl_) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::Enter:
        Label_url_MouseEnter();
        return false;
    case QEvent::Leave:
        Label_url_MouseExit();
        return false;
    // The second press of a quick pair arrives as a double click: it is a press all the same.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        Label_url_MouseDown();
        return true;
    default:
        return false;
    }
}

} // namespace lunavel
