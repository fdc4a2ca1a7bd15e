// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_list_box.h"

#include "item_list.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

namespace lunavel {

// Shows a flat tree as a three-column list and turns mouse, keyboard and drag input into row
// moves, box toggles and signals. Moves by dragging and by Alt with an arrow key both end in
// MoveRow, which reinserts the item, makes it current and emits rowMoved. Space changes the box
// through the item itself, which reports back through TellBoxToggled. Files dragged in from
// elsewhere leave through filesDropped once the drop is over. Drops and key moves act on the
// current item, so it has to be right before they run.
ItemListBox::ItemListBox(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(kItemColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // One row is measured for all. A size hint also reads the row's icon, so measuring every row
    // would load the icons of those out of view.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    // Sorting would override the order that the person gives the rows.
    setSortingEnabled(false);
    // The columns always fit, so only the vertical bar ever shows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);

    QHeaderView& heading = *header();
    heading.setSectionsMovable(false);
    heading.setSectionsClickable(false);
    heading.setSectionResizeMode(QHeaderView::Fixed);
    heading.setStretchLastSection(false);
    // The style's minimum would keep the last column wider than its share.
    heading.setMinimumSectionSize(1);
}

void ItemListBox::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

// Called for the list's and for its viewport's resizes, so a scroll bar that comes or goes
// shares out the new width too.
void ItemListBox::FitColumns() {
    const int width = viewport()->width();
    const int name = width * 50 / 100;
    const int type = width * 35 / 100;
    header()->resizeSection(kNameColumn, name);
    header()->resizeSection(kTypeColumn, type);
    // The last column takes the rest, so rounding leaves no gap: a width of 333 is shared out as
    // 166, 116 and 51.
    header()->resizeSection(kHideColumn, width - name - type);
}

// No row is shorter than a line of text, so that many rows fill the view at most.
void ItemListBox::PrepareIconsInView() {
    // A view 200 pixels high with text of 19 gives 200 / 19 + 1 = 11 rows, the extra one for a row
    // cut off at the bottom.
    const int rows = std::min(topLevelItemCount(),
                              viewport()->height() / std::max(1, fontMetrics().height()) + 1);
    for (int row = 0; row < rows; ++row) {
        const QIcon icon = topLevelItem(row)->icon(kNameColumn);
        // The pixmap is dropped; asking for it makes the icon render at the size and pixel ratio
        // that painting uses.
        icon.pixmap(iconSize(), devicePixelRatio());
    }
}

void ItemListBox::mousePressEvent(QMouseEvent* event) {
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (cell.isValid()) {
        // Emitted before the base class handles the press, so a directly connected slot still
        // finds the previous current row and box state.
        emit cellPressed(cell.row(), cell.column());
    }
    QTreeWidget::mousePressEvent(event);
}

void ItemListBox::dragEnterEvent(QDragEnterEvent* event) {
    dragMoveEvent(event);
}

void ItemListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() == this) {
        // Qt draws the line where the row would go.
        QTreeWidget::dragMoveEvent(event);
        event->setDropAction(Qt::MoveAction);
        // The base class may ignore the event over a row that takes no drops. It is accepted
        // afterwards all the same, since DropPlace has an answer for every point.
        event->accept();
        return;
    }
    if (event->mimeData() != nullptr && !LocalFiles(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ItemListBox::dropEvent(QDropEvent* event) {
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The base class's dropEvent is not called for a row's move, so its tidying is done here:
        // scrolling stops, the dragging state ends and the drop line is painted away.
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        const int from = indexOfTopLevelItem(currentItem());
        const int place = DropPlace(event->position().toPoint());
        if (from >= 0) {
            // DropPlace counts with the dragged row still in the list, but MoveRow inserts after
            // taking it out, so a place further down shifts by one. Row 1 dropped on the lower
            // half of row 3 has place 4 and goes to 3; dropped on itself it has place 1 or 2, both
            // of which leave it at 1.
            MoveRow(from, place > from ? place - 1 : place);
        }
        return;
    }
    const QList<QUrl> files =
        event->mimeData() != nullptr ? LocalFiles(*event->mimeData()) : QList<QUrl>{};
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The list is captured by value because the event is gone when the queued call runs. With the
    // widget as context, the call is discarded if the widget is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, files] { emit filesDropped(files); }, Qt::QueuedConnection);
}

// The row moves when it is dropped, so the drag itself removes nothing afterwards, as Qt's own
// would for a move.
void ItemListBox::startDrag(Qt::DropActions /*supportedActions*/) {
    const QModelIndexList dragged = selectedIndexes();
    if (dragged.isEmpty()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(dragged));
    drag->exec(Qt::MoveAction);
}

int ItemListBox::DropPlace(QPoint point) const {
    const QModelIndex under = indexAt(point);
    if (!under.isValid()) {
        return topLevelItemCount();
    }
    // In a row from y 0 to 19 the centre is 9, so a drop at 8 goes before the row and one at 9
    // after it.
    return point.y() < visualRect(under).center().y() ? under.row() : under.row() + 1;
}

bool ItemListBox::MoveCurrentRow(int offset) {
    const int from = indexOfTopLevelItem(currentItem());
    const int to = from + offset;
    // Without a current row `from` is -1, which needs its own test: an offset of 1 would make `to`
    // a valid 0.
    if (from < 0 || to < 0 || to >= topLevelItemCount() || to == from) {
        return false;
    }
    MoveRow(from, to);
    return true;
}

void ItemListBox::MoveRow(int from, int to) {
    if (from == to) {
        return;
    }
    QTreeWidgetItem* row = takeTopLevelItem(from);
    insertTopLevelItem(to, row);
    // Taking the current row out makes another one current, so this is put right before rowMoved
    // is emitted.
    setCurrentItem(row);
    emit rowMoved(from, to);
}

void ItemListBox::TellBoxToggled(QTreeWidgetItem& row, int column) {
    const int index = indexOfTopLevelItem(&row);
    if (index >= 0) {
        emit boxToggled(index, column);
    }
}

void ItemListBox::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() == Qt::AltModifier &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        // The result is ignored and the key consumed, so at either end of the list the base class
        // does not act on it instead.
        MoveCurrentRow(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QTreeWidgetItem* row = currentItem();
    const auto modifiers = event->modifiers();
    if (event->key() == Qt::Key_Space && row != nullptr &&
        (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
        const int column = modifiers == Qt::ShiftModifier ? kHideColumn : kNameColumn;
        // The row's setData writes the record and calls TellBoxToggled, so nothing is emitted
        // here.
        row->setCheckState(column,
                           row->checkState(column) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && row != nullptr &&
        modifiers == Qt::NoModifier) {
        emit propertiesAsked();
        return;
    }
    QTreeWidget::keyPressEvent(event);
    // `row` was read before the base class ran, so a key that left the current row where it was
    // emits nothing.
    if (currentItem() != nullptr && currentItem() != row) {
        emit rowChosenByKey(indexOfTopLevelItem(currentItem()));
    }
}

void ItemListBox::contextMenuEvent(QContextMenuEvent* event) {
    QTreeWidgetItem* row = event->reason() == QContextMenuEvent::Mouse
                               ? itemAt(event->pos())
                               : currentItem();
    if (row == nullptr) {
        return;
    }
    // propertiesAsked names no row, so the row under the pointer must be current before the menu
    // can emit it.
    setCurrentItem(row);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("RowMenu"));
    connect(menu.addAction(tr("Properties…")), &QAction::triggered, this,
            &ItemListBox::propertiesAsked);
    const QPoint where = event->reason() == QContextMenuEvent::Mouse
                             ? event->globalPos()
                             : viewport()->mapToGlobal(visualItemRect(row).center());
    menu.exec(where);
}

// Qt makes the first row current whenever the list gains the focus without one; shown that way
// at start it looks chosen. Only keyboard navigation makes a row current.
void ItemListBox::focusInEvent(QFocusEvent* event) {
    // Read first, because the base class call below may itself make a row current.
    const bool hadCurrent = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    const bool byKeyboard = event->reason() == Qt::TabFocusReason ||
                            event->reason() == Qt::BacktabFocusReason ||
                            event->reason() == Qt::ShortcutFocusReason;
    if (!hadCurrent && !byKeyboard) {
        selectionModel()->clearCurrentIndex();
    }
}

QList<QUrl> LocalFiles(const QMimeData& data) {
    QList<QUrl> files;
    for (const QUrl& url : data.urls()) {
        // Other addresses are left out, and an empty result makes dragMoveEvent and dropEvent
        // refuse the drag.
        if (url.isLocalFile()) {
            files.append(url);
        }
    }
    return files;
}

} // namespace lunavel
