// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"

#include <QList>
#include <QSet>
#include <QString>
#include <filesystem>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace lunavel {

class KnownItemFile;

// The columns of a row of the item list.
enum ItemColumn : int { kNameColumn = 0, kTypeColumn = 1, kHideColumn = 2, kItemColumnCount = 3 };

// The role, on the name column, that holds the row's stored path: shown nowhere.
inline constexpr int kStoredPathRole = Qt::UserRole;

// The type text of an application's row.
inline const QString kApplicationType = QStringLiteral("Application");

// The type text of a runnable item's row: "Command", in the interface language, for a command the
// person wrote, else kApplicationType.
QString TypeText(const std::filesystem::path& item);

// What a row shows beside its name.
enum class RowPicture {
    None,
    // The icon of the application at the row's path, or `cross` when nothing is there any more;
    // looked up when the row first comes into view.
    ApplicationIcon,
};

// What one row of the item list shows and keeps.
struct ItemRow {
    QString name;
    QString type;       // TypeText, or empty for an imported item that is no application
    QString storedPath; // exactly as the item file holds it: the row's identity
    bool masked = false;
    RowPicture picture = RowPicture::None; // shown only, never saved
    bool enabled = true;                   // the box before the name: opens at login
    int delaySeconds = 0;                  // saved as read or imported; no control shows it
    bool waitForWindow = false;            // saved as read; no control shows it
};

// A loaded item's row: its type and the application's icon.
ItemRow RowForLoadedItem(const ItemRecord& record);

// The row of an application the user adds: its display name, its stored path, an unticked box.
ItemRow RowForApplication(const std::filesystem::path& application);

// An item imported from the desktop's startup applications: its display name, "Application" when
// it is one, its path in stored form, hide box unticked, the application's icon.
ItemRow RowForImportedItem(const std::filesystem::path& file);

// Appends the rows at the end of the list, the selection unchanged. Rows come in whole, so
// filling the list is never taken for the user ticking a hide box.
void AppendItemRows(QTreeWidget& list, const QList<ItemRow>& rows);

// Puts the type texts of the rows in the interface language again.
void PutTypeTexts(QTreeWidget& list);

// Replaces the rows of the list by the loaded items, in their order.
void ShowLoadedItems(QTreeWidget& list, const std::vector<ItemRecord>& records);

// One record per row, in row order: name, stored path unchanged, hide box, on box.
std::vector<ItemRecord> ItemRecordsFromRows(const QTreeWidget& list);

// Writes the rows, in their order, to the item file through `file`. A row of an entry in the
// user's autostart folder is given the copy kept of it, which the setup's turning off leaves in
// place.
Status WriteItemRows(QTreeWidget& list, KnownItemFile& file);

QString StoredPathOfRow(const QTreeWidgetItem& row);

// Whether the row's item opens at login: the box before its name is ticked.
bool RowEnabled(const QTreeWidgetItem& row);

// What makes two stored paths the same item: the application they start (a desktop file ID, the
// name of an autostart entry or of its copy), else the plain path whatever its backslashes; in any
// letter case.
QString ItemIdentity(const QString& storedPath);

// The identities of every row of the list.
QSet<QString> ListedIdentities(const QTreeWidget& list);

} // namespace lunavel
