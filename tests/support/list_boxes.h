// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

namespace lunavel::test {

// The centre of a row's check box in `column`, in the list's viewport, where a click ticks it.
inline QPoint BoxCentreIn(const QTreeWidget& list, int row, int column) {
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.rect = list.visualRect(list.model()->index(row, column));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list).center();
}

} // namespace lunavel::test
