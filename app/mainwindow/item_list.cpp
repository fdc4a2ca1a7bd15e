#include "item_list.h"

#include "file_icon.h"
#include "pictures.h"
#include "system_services.h"

#include <QTreeWidget>

namespace lunavel {
namespace {

constexpr Qt::ItemFlags kRowFlags =
    Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;

QTreeWidgetItem* MakeRow(const ItemRow& row) {
    auto* item = new QTreeWidgetItem;
    item->setFlags(kRowFlags);
    item->setText(kNameColumn, row.name);
    item->setText(kTypeColumn, row.type);
    item->setData(kNameColumn, kStoredPathRole, row.storedPath);
    item->setIcon(kNameColumn, row.picture);
    item->setCheckState(kHideColumn, row.masked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QIcon LoadedItemPicture(const std::string& storedPath) {
    const std::filesystem::path path = UnescapeStoredPath(storedPath);
    QIcon icon = path.empty() ? QIcon() : FileIcon(path);
    return icon.isNull() ? NamedPicture(QStringLiteral("cross")) : icon;
}

} // namespace

ItemRow RowForLoadedItem(const ItemRecord& record) {
    return {QString::fromStdString(record.appname), kApplicationType,
            QString::fromStdString(record.path), record.masked, LoadedItemPicture(record.path)};
}

ItemRow RowForImportedItem(const std::filesystem::path& file) {
    return {QString::fromStdString(ApplicationDisplayName(file)),
            IsApplication(file) ? kApplicationType : QString(),
            QString::fromStdString(EscapeStoredPath(file.string())), false, QIcon()};
}

void AppendItemRows(QTreeWidget& list, const QList<ItemRow>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ItemRow& row : rows) {
        items.append(MakeRow(row));
    }
    list.addTopLevelItems(items);
}

void ShowLoadedItems(QTreeWidget& list, const std::vector<ItemRecord>& records) {
    list.clear();
    QList<ItemRow> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const ItemRecord& record : records) {
        rows.append(RowForLoadedItem(record));
    }
    AppendItemRows(list, rows);
}

std::vector<ItemRecord> ItemRecordsFromRows(const QTreeWidget& list) {
    std::vector<ItemRecord> records;
    records.reserve(static_cast<std::size_t>(list.topLevelItemCount()));
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        const QTreeWidgetItem& row = *list.topLevelItem(index);
        records.push_back({row.text(kNameColumn).toStdString(), StoredPathOfRow(row).toStdString(),
                           row.checkState(kHideColumn) == Qt::Checked});
    }
    return records;
}

QString StoredPathOfRow(const QTreeWidgetItem& row) {
    return row.data(kNameColumn, kStoredPathRole).toString();
}

} // namespace lunavel
