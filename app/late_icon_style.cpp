// SPDX-License-Identifier: GPL-3.0-or-later
#include "late_icon_style.h"

#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <optional>

namespace lunavel {
namespace {

// A style's standard icon, asked of the style the first time it is used.
class StandardIconOnDemand : public QIconEngine {
public:
    StandardIconOnDemand(const QStyle& style, QStyle::StandardPixmap which)
        : style_(&style), which_(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return Icon().availableSizes(mode, state);
    }
    bool isNull() override { return Icon().isNull(); }
    QIconEngine* clone() const override { return new StandardIconOnDemand(*this); }

private:
    // Every query of the engine comes through here, so whichever is first, even isNull(), reads
    // the icon. The result is kept even when it is null, so the style is asked at most once per
    // engine; if the style has been deleted by then, the QPointer is null and an empty icon is
    // kept instead.
    const QIcon& Icon() {
        if (!icon_) {
            icon_ = style_ ? style_->standardIcon(which_) : QIcon();
        }
        return *icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

bool IsMenuBarArrow(QStyle::StandardPixmap which) {
    return which == QStyle::SP_ToolBarHorizontalExtensionButton ||
           which == QStyle::SP_ToolBarVerticalExtensionButton;
}

} // namespace

QIcon LateIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                                  const QWidget* widget) const {
    // A deferred look-up passes no option, so only requests that came without one are put off.
    if (option == nullptr && IsMenuBarArrow(standardIcon)) {
        // The engine must ask the base style: asking this one would come back here and get another
        // deferred icon, without end. The QIcon owns the engine.
        return QIcon(new StandardIconOnDemand(*baseStyle(), standardIcon));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}

} // namespace lunavel
