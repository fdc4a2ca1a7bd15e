// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

namespace lunavel {

// A transparent square that shows one named picture, scaled to its size.
class PictureCanvas : public QWidget {
    Q_OBJECT

public:
    explicit PictureCanvas(QWidget* parent = nullptr);

    // The name of the picture shown, as NamedPicture takes it.
    const QString& picture() const { return picture_; }
    void setPicture(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
};

} // namespace lunavel
