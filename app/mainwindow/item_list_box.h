// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QTreeWidget>
#include <QUrl>

class QMimeData;

namespace lunavel {

// The item list: a heading row and three columns at 50 %, 35 % and 15 % of its width that the
// user cannot resize or reorder, one selected row at a time. A row dragged within the list, or
// moved with Alt+Up and Alt+Down, changes places. It takes any drag that carries local files: a
// file manager cannot tell applications apart while dragging, so the drop handler sorts them
// out. Space toggles the current row's on box, the one before its name; Shift+Space its hide box.
// Enter, or the menu of a row, asks for the row's options.
class ItemListBox : public QTreeWidget {
    Q_OBJECT

public:
    explicit ItemListBox(QWidget* parent);

    // Makes ready the icons of the rows that the list shows from its top, as its paint would.
    void PrepareIconsInView();

    // Moves the current row `offset` places up (negative) or down; false, and nothing moved,
    // when there is no current row or it cannot go that far.
    bool MoveCurrentRow(int offset);

    // Called by a row whose box in `column` was ticked or unticked.
    void TellBoxToggled(QTreeWidgetItem& row, int column);

signals:
    // A mouse press in the cell, wherever in it: on a hide box as well, which Qt gives to the box
    // alone without the view's own pressed signal.
    void cellPressed(int row, int column);
    // Emitted once the drop has ended, so that its handler may show messages without holding
    // up the file manager that the files came from.
    void filesDropped(const QList<QUrl>& files);
    // The person made a row current with the keyboard, as a press in a cell would.
    void rowChosenByKey(int row);
    // The person moved a row from one place to another.
    void rowMoved(int from, int to);
    // A box of a row in the list was ticked or unticked: the on box or the hide box.
    void boxToggled(int row, int column);
    // Enter on the current row, or "Properties…" in a row's menu: its options are to be shown.
    void propertiesAsked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void FitColumns();
    // Where a row dropped at that point goes: before the row under it, or after it when the
    // point is in its lower half; after the last row below them all.
    int DropPlace(QPoint point) const;
    void MoveRow(int from, int to);
};

// The local files that a drag carries, in its order.
QList<QUrl> LocalFiles(const QMimeData& data);

} // namespace lunavel
