#pragma once

#include "item_file.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <filesystem>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace lunavel {

// The columns of a row of the item list.
enum ItemColumn : int { kNameColumn = 0, kTypeColumn = 1, kHideColumn = 2, kItemColumnCount = 3 };

// The role, on the name column, that holds the row's stored path: shown nowhere.
inline constexpr int kStoredPathRole = Qt::UserRole;

// The type text of an application's row.
inline const QString kApplicationType = QStringLiteral("Application");

// What one row of the item list shows and keeps.
struct ItemRow {
    QString name;
    QString type;       // kApplicationType, or empty for an imported item that is no application
    QString storedPath; // exactly as the item file holds it: the row's identity
    bool masked = false;
    QIcon picture; // shown only, never saved; null for none
};

// A loaded item's row: "Application", and the application's icon, or `cross` when nothing
// exists at its path any more.
ItemRow RowForLoadedItem(const ItemRecord& record);

// An item imported from the desktop's startup applications: its display name, "Application" when
// it is one, its path in stored form, hide box unticked, no picture.
ItemRow RowForImportedItem(const std::filesystem::path& file);

// Appends the rows at the end of the list, the selection unchanged. Rows come in whole, so
// filling the list is never taken for the user ticking a hide box.
void AppendItemRows(QTreeWidget& list, const QList<ItemRow>& rows);

// Replaces the rows of the list by the loaded items, in their order.
void ShowLoadedItems(QTreeWidget& list, const std::vector<ItemRecord>& records);

// One record per row, in row order: name, stored path unchanged, hide box.
std::vector<ItemRecord> ItemRecordsFromRows(const QTreeWidget& list);

QString StoredPathOfRow(const QTreeWidgetItem& row);

} // namespace lunavel
