// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include <QLabel>
#include <algorithm>

namespace lunavel {
namespace {

// Fits widgets to texts that outgrow their place, by shrinking the font or by enlarging a label.
// Both ways store the starting measure in a dynamic property of the widget at the first call.
// Later calls work from that measure, so repeated fits do not add up.
constexpr const char* kPlacedGeometry = "lunavelPlacedGeometry";

// The place the layout gave the label, remembered at the first fit.
QRect PlacedGeometry(QLabel& label) {
    const QVariant placed = label.property(kPlacedGeometry);
    if (placed.isValid()) {
        return placed.toRect();
    }
    label.setProperty(kPlacedGeometry, label.geometry());
    return label.geometry();
}

// [start, start + length) grown to `needed`, from the start, the end or the middle.
int GrownStart(int start, int length, int needed, Qt::Alignment fromStart, Qt::Alignment fromEnd,
               Qt::Alignment alignment) {
    if (needed <= length || (alignment & fromStart) != 0) {
        return start;
    }
    if ((alignment & fromEnd) != 0) {
        return start + length - needed;
    }
    // Half the growth goes to each side: start 20, length 245 and needed 285 give 20 - 40 / 2 = 0.
    return start - (needed - length) / 2;
}

} // namespace

void FitText(QWidget& control) {
    constexpr qreal kSmallestPointSize = 7.0;
    constexpr const char* kBuiltSize = "lunavelBuiltPointSize";
    QFont font = control.font();
    if (const QVariant built = control.property(kBuiltSize); built.isValid()) {
        font.setPointSizeF(built.toReal());
        control.setFont(font);
    } else if (font.pointSizeF() > 0) {
        // A font set in pixels reports a point size of -1: nothing is stored, and the loop below
        // never shrinks it.
        control.setProperty(kBuiltSize, font.pointSizeF());
    }
    // Half-point steps, stopping at 7: a text still too wide then stays so.
    while (control.sizeHint().width() > control.width() &&
           font.pointSizeF() - 0.5 >= kSmallestPointSize) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        control.setFont(font);
    }
}

void FitLabelToText(QLabel& label) {
    const QRect placed = PlacedGeometry(label);
    const int limit = label.parentWidget() != nullptr ? label.parentWidget()->width() : 0;
    int width = placed.width();
    if (!label.wordWrap()) {
        width = std::max(width, label.sizeHint().width());
        if (limit > 0) {
            width = std::min(width, limit);
        }
    }
    // The height follows the final width, since wrapping depends on it.
    const int height = std::max(placed.height(), label.wordWrap() ? label.heightForWidth(width)
                                                                  : label.sizeHint().height());
    const Qt::Alignment alignment = label.alignment();
    int x = GrownStart(placed.x(), placed.width(), width, Qt::AlignLeft, Qt::AlignRight, alignment);
    if (limit > 0) {
        // A wrapped label may be wider than its parent; the inner max keeps the upper bound from
        // falling below 0, which std::clamp requires.
        x = std::clamp(x, 0, std::max(0, limit - width));
    }
    const int y =
        GrownStart(placed.y(), placed.height(), height, Qt::AlignTop, Qt::AlignBottom, alignment);
    label.setGeometry(x, y, width, height);
}

} // namespace lunavel
