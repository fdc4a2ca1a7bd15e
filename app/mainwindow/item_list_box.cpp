#include "item_list_box.h"

#include "item_list.h"
#include "system_services.h"

#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>
#include <algorithm>

namespace lunavel {

ItemListBox::ItemListBox(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(kItemColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(16, 16));
    setSortingEnabled(false);
    // The columns always fit, so only the vertical bar ever shows.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);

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
    header()->resizeSection(kHideColumn, width - name - type);
}

void ItemListBox::dragEnterEvent(QDragEnterEvent* event) {
    dragAccepted_ = event->mimeData() != nullptr && CarriesOnlyApplications(*event->mimeData());
    if (dragAccepted_) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ItemListBox::dragMoveEvent(QDragMoveEvent* event) {
    if (dragAccepted_) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

bool CarriesOnlyApplications(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() && std::ranges::all_of(urls, [](const QUrl& url) {
        return url.isLocalFile() && IsApplication(url.toLocalFile().toStdString());
    });
}

} // namespace lunavel
