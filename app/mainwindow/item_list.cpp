// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_list.h"

#include "file_icon.h"
#include "item_list_box.h"
#include "known_item_file.h"
#include "pictures.h"
#include "system_services.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextDocument>
#include <QTreeWidget>
#include <optional>

namespace lunavel {
namespace {

// Dragged rows go between rows, never into one.
constexpr Qt::ItemFlags kRowFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                                    Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled |
                                    Qt::ItemNeverHasChildren;

class ItemTypes {
    Q_DECLARE_TR_FUNCTIONS(ItemTypes)
};

QIcon ApplicationPicture(const QString& storedPath) {
    const std::filesystem::path path = UnescapeStoredPath(storedPath.toStdString());
    QIcon icon = path.empty() ? QIcon() : FileIcon(path);
    return icon.isNull() ? NamedPicture(QStringLiteral("cross")) : icon;
}

// A tooltip shows what looks like markup as markup, which could draw pictures from any file: a
// comment that looks so is shown escaped, as the text it is.
QString PlainTooltip(const QString& text) {
    return Qt::mightBeRichText(text) ? QStringLiteral("<p>%1</p>").arg(text.toHtmlEscaped()) : text;
}

// A row whose icon is looked up the first time the list draws it, and its tooltip, the
// application's comment, the first time it is asked for: a long list starts without reading the
// files of the rows that are out of view, and its first paint shows the icons of those in view.
class ItemListRow : public QTreeWidgetItem {
public:
    explicit ItemListRow(RowPicture picture) : picture_(picture) {}

    QVariant data(int column, int role) const override {
        if (column == kNameColumn && role == Qt::ToolTipRole) {
            if (!comment_) {
                comment_ = PlainTooltip(QString::fromStdString(
                    ApplicationComment(UnescapeStoredPath(StoredPathOfRow(*this).toStdString()))));
            }
            return comment_->isEmpty() ? QVariant() : QVariant(*comment_);
        }
        if (column == kNameColumn && role == Qt::DecorationRole &&
            picture_ == RowPicture::ApplicationIcon) {
            if (!icon_) {
                icon_ = ApplicationPicture(StoredPathOfRow(*this));
            }
            return *icon_;
        }
        if (column == kNameColumn && role == Qt::AccessibleDescriptionRole) {
            return RowEnabled(*this) ? ItemTypes::tr("Opens at login")
                                     : ItemTypes::tr("Switched off");
        }
        return QTreeWidgetItem::data(column, role);
    }

    // A box ticked or unticked in a list, by the person or by code, is told to the list; rows
    // come into it with their boxes set already.
    void setData(int column, int role, const QVariant& value) override {
        const bool toggled =
            role == Qt::CheckStateRole && data(column, role).toInt() != value.toInt();
        QTreeWidgetItem::setData(column, role, value);
        if (auto* list = qobject_cast<ItemListBox*>(treeWidget()); list != nullptr && toggled) {
            list->TellBoxToggled(*this, column);
        }
    }

private:
    RowPicture picture_;
    mutable std::optional<QIcon> icon_;
    // The entry's comment, read when the pointer first rests on the row.
    mutable std::optional<QString> comment_;
};

QTreeWidgetItem* MakeRow(const ItemRow& row) {
    auto* item = new ItemListRow(row.picture);
    item->setFlags(kRowFlags);
    item->setText(kNameColumn, row.name);
    item->setText(kTypeColumn, row.type);
    item->setData(kNameColumn, kStoredPathRole, row.storedPath);
    item->setCheckState(kHideColumn, row.masked ? Qt::Checked : Qt::Unchecked);
    item->setCheckState(kNameColumn, row.enabled ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

QString TypeText(const std::filesystem::path& item) {
    return IsCommandItem(item) ? ItemTypes::tr("Command") : kApplicationType;
}

ItemRow RowForLoadedItem(const ItemRecord& record) {
    return {QString::fromStdString(record.appname),
            TypeText(UnescapeStoredPath(record.path)),
            QString::fromStdString(record.path),
            record.masked,
            RowPicture::ApplicationIcon,
            record.enabled};
}

ItemRow RowForApplication(const std::filesystem::path& application) {
    return {QString::fromStdString(ApplicationDisplayName(application)), TypeText(application),
            QString::fromStdString(EscapeStoredPath(application.string())), false,
            RowPicture::ApplicationIcon};
}

ItemRow RowForImportedItem(const std::filesystem::path& file) {
    return {QString::fromStdString(ApplicationDisplayName(file)),
            IsApplication(file) ? TypeText(file) : QString(),
            QString::fromStdString(EscapeStoredPath(file.string())), false,
            RowPicture::ApplicationIcon};
}

void AppendItemRows(QTreeWidget& list, const QList<ItemRow>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ItemRow& row : rows) {
        items.append(MakeRow(row));
    }
    list.addTopLevelItems(items);
}

void PutTypeTexts(QTreeWidget& list) {
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        QTreeWidgetItem& row = *list.topLevelItem(index);
        if (!row.text(kTypeColumn).isEmpty()) {
            row.setText(kTypeColumn,
                        TypeText(UnescapeStoredPath(StoredPathOfRow(row).toStdString())));
        }
    }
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
                           row.checkState(kHideColumn) == Qt::Checked, RowEnabled(row)});
    }
    return records;
}

Status WriteItemRows(QTreeWidget& list, KnownItemFile& file) {
    std::vector<ItemRecord> records = ItemRecordsFromRows(list);
    if (Status kept = KeepCopiesOfAutostartEntries(records); !kept) {
        return kept;
    }
    if (Status written = file.Write(records); !written) {
        return written;
    }
    // The rows name what the file names, so that the next save finds the copies.
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        list.topLevelItem(index)->setData(
            kNameColumn, kStoredPathRole,
            QString::fromStdString(records[static_cast<std::size_t>(index)].path));
    }
    return {};
}

QString StoredPathOfRow(const QTreeWidgetItem& row) {
    return row.data(kNameColumn, kStoredPathRole).toString();
}

bool RowEnabled(const QTreeWidgetItem& row) {
    return row.checkState(kNameColumn) == Qt::Checked;
}

QString ItemIdentity(const QString& storedPath) {
    const std::string plain = UnescapeStoredPath(storedPath.toStdString());
    if (const auto id = ApplicationId(plain)) {
        return QStringLiteral("id:") + QString::fromStdString(*id).toCaseFolded();
    }
    return QString::fromStdString(plain).toCaseFolded();
}

QSet<QString> ListedIdentities(const QTreeWidget& list) {
    QSet<QString> identities;
    identities.reserve(list.topLevelItemCount());
    for (int index = 0; index < list.topLevelItemCount(); ++index) {
        identities.insert(ItemIdentity(StoredPathOfRow(*list.topLevelItem(index))));
    }
    return identities;
}

} // namespace lunavel
