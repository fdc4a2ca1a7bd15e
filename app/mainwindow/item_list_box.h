#pragma once

#include <QTreeWidget>

class QMimeData;

namespace lunavel {

// The item list: a heading row and three columns at 50 %, 35 % and 15 % of its width that the
// user cannot resize or reorder, one selected row at a time, no row dragging. It accepts a drag
// only when every dragged item is a local application file.
class ItemListBox : public QTreeWidget {
    Q_OBJECT

public:
    explicit ItemListBox(QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    void FitColumns();

    // Decided once per drag: looking into the files at every move would be wasted work.
    bool dragAccepted_ = false;
};

// True when the drag carries files and every one of them is a local application.
bool CarriesOnlyApplications(const QMimeData& data);

} // namespace lunavel
