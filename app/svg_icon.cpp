// SPDX-License-Identifier: GPL-3.0-or-later
#include "svg_icon.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace lunavel {
namespace {

// Turns an SVG document into an icon whose pixmaps are rendered on demand. DrawnSvgIcon parses the
// document once and hands the renderer to the engine; paint works out the size in device pixels
// and asks pixmap, which answers from its cache or renders through Drawn.
class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(std::shared_ptr<QSvgRenderer> renderer, QList<QSize> sizes)
        : renderer_(std::move(renderer)), sizes_(std::move(sizes)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        // Width takes the bits from 32 up, height bits 8 to 23 and mode the low 8: for 22 by 22 in
        // Disabled the low half is 0x1601.
        const quint64 key = quint64(quint32(size.width())) << 32 |
                            quint64(quint16(size.height())) << 8 | quint64(mode);
        if (const auto found = drawn_.constFind(key); found != drawn_.cend()) {
            return *found;
        }
        QPixmap drawn = Drawn(size);
        if (mode != QIcon::Normal) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        drawn_.insert(key, drawn);
        return drawn;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal scale = painter->device()->devicePixelRatio();
        QPixmap drawn = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        // At scale 1.5 a 16 by 16 rect gets a 24 by 24 pixmap. The ratio is set on this copy, so
        // the cached pixmap keeps its own.
        drawn.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, drawn);
    }

    // The copy shares the parsed renderer and starts with the pixmaps drawn so far.
    QIconEngine* clone() const override { return new SvgIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return sizes_;
    }

private:
    QPixmap Drawn(const QSize& size) const {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer_->render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }

    std::shared_ptr<QSvgRenderer> renderer_;
    QList<QSize> sizes_;
    QHash<quint64, QPixmap> drawn_;
};

} // namespace

QIcon DrawnSvgIcon(const QByteArray& svg, const QList<QSize>& availableSizes) {
    auto renderer = std::make_shared<QSvgRenderer>(svg);
    if (!renderer->isValid()) {
        return {};
    }
    // A 2:1 drawing asked for at 32 by 32 fills 32 by 16 instead of being stretched.
    renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    return QIcon(new SvgIconEngine(std::move(renderer), availableSizes));
}

} // namespace lunavel
