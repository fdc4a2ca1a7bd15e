// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_canvas.h"

#include "pictures.h"

#include <QPainter>

namespace lunavel {

PictureCanvas::PictureCanvas(QWidget* parent) : QWidget(parent) {}

void PictureCanvas::setPicture(const QString& name) {
    if (name != picture_) {
        picture_ = name;
        update();
    }
}

void PictureCanvas::paintEvent(QPaintEvent* /*event*/) {
    // A missing picture leaves the square empty rather than showing a broken image.
    QPainter painter(this);
    NamedPicture(picture_).paint(&painter, rect());
}

} // namespace lunavel
