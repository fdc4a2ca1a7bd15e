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

// A row that holds its item's record, which its name and boxes show and write to. Its icon is
// looked up the first time the list draws it, and its tooltip, the application's comment, the
// first time it is asked for: a long list starts without reading the files of the rows that are
// out of view, and its first paint shows the icons of those in view.
class ItemListRow : public QTreeWidgetItem {
public:
    explicit ItemListRow(ItemRow row) : record_(std::move(row.record)), picture_(row.picture) {
        setFlags(kRowFlags);
        QTreeWidgetItem::setData(kTypeColumn, Qt::DisplayRole, row.type);
    }

    const ItemRecord& record() const { return record_; }

    void setRecord(const ItemRecord& record) {
        if (record.path != record_.path) {
            icon_.reset();
            comment_.reset();
            QTreeWidgetItem::setData(kTypeColumn, Qt::DisplayRole,
                                     TypeText(UnescapeStoredPath(record.path)));
        }
        record_ = record;
        emitDataChanged();
    }

    QVariant data(int column, int role) const override {
        if (auto shown = RecordData(column, role)) {
            return *shown;
        }
        if (column == kNameColumn && role == Qt::ToolTipRole) {
            if (!comment_) {
                comment_ = PlainTooltip(
                    QString::fromStdString(ApplicationComment(UnescapeStoredPath(record_.path))));
            }
            return comment_->isEmpty() ? QVariant() : QVariant(*comment_);
        }
        if (column == kNameColumn && role == Qt::DecorationRole &&
            picture_ == RowPicture::ApplicationIcon) {
            if (!icon_) {
                icon_ = ApplicationPicture(QString::fromStdString(record_.path));
            }
            return *icon_;
        }
        if (column == kNameColumn && role == Qt::AccessibleDescriptionRole) {
            return record_.enabled ? ItemTypes::tr("Opens at login")
                                   : ItemTypes::tr("Switched off");
        }
        return QTreeWidgetItem::data(column, role);
    }

    // A box ticked or unticked in a list, by the person or by code, is told to the list; rows
    // come into it with their boxes set already.
    void setData(int column, int role, const QVariant& value) override {
        if (!RecordData(column, role)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        const bool toggled =
            role == Qt::CheckStateRole && data(column, role).toInt() != value.toInt();
        WriteRecord(column, role, value);
        emitDataChanged();
        if (auto* list = qobject_cast<ItemListBox*>(treeWidget()); list != nullptr && toggled) {
            list->TellBoxToggled(*this, column);
        }
    }

private:
    static Qt::CheckState Box(bool ticked) { return ticked ? Qt::Checked : Qt::Unchecked; }

    // The one mapping between the record and the row's cells: the name, the path it keeps
    // unseen, the box before the name (opens at login) and the hide box.
    std::optional<QVariant> RecordData(int column, int role) const {
        if (column == kNameColumn && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            return QString::fromStdString(record_.appname);
        }
        if (column == kNameColumn && role == kStoredPathRole) {
            return QString::fromStdString(record_.path);
        }
        if (role == Qt::CheckStateRole && (column == kNameColumn || column == kHideColumn)) {
            return Box(column == kNameColumn ? record_.enabled : record_.masked);
        }
        return std::nullopt;
    }

    void WriteRecord(int column, int role, const QVariant& value) {
        if (role == Qt::CheckStateRole) {
            (column == kNameColumn ? record_.enabled : record_.masked) =
                value.toInt() == Qt::Checked;
        } else if (role == kStoredPathRole) {
            record_.path = value.toString().toStdString();
        } else {
            record_.appname = value.toString().toStdString();
        }
    }

    ItemRecord record_;
    RowPicture picture_;
    mutable std::optional<QIcon> icon_;
    // The entry's comment, read when the pointer first rests on the row.
    mutable std::optional<QString> comment_;
};

} // namespace

QString TypeText(const std::filesystem::path& item) {
    return IsCommandItem(item) ? ItemTypes::tr("Command") : kApplicationType;
}

ItemRow RowForLoadedItem(const ItemRecord& record) {
    return {record, TypeText(UnescapeStoredPath(record.path)), RowPicture::ApplicationIcon};
}

ItemRow RowForApplication(const std::filesystem::path& application) {
    return {{ApplicationDisplayName(application), EscapeStoredPath(application.string())},
            TypeText(application),
            RowPicture::ApplicationIcon};
}

ItemRow RowForImportedItem(const std::filesystem::path& file) {
    return {{ApplicationDisplayName(file), EscapeStoredPath(file.string())},
            IsApplication(file) ? TypeText(file) : QString(),
            RowPicture::ApplicationIcon};
}

void AppendItemRows(QTreeWidget& list, const QList<ItemRow>& rows) {
    QList<QTreeWidgetItem*> items;
    items.reserve(rows.size());
    for (const ItemRow& row : rows) {
        items.append(new ItemListRow(row));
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
        records.push_back(RecordOfRow(*list.topLevelItem(index)));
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

const ItemRecord& RecordOfRow(const QTreeWidgetItem& row) {
    // Every row of an item list is made by AppendItemRows.
    return dynamic_cast<const ItemListRow&>(row).record();
}

void SetRecordOfRow(QTreeWidgetItem& row, const ItemRecord& record) {
    dynamic_cast<ItemListRow&>(row).setRecord(record);
}

QString StoredPathOfRow(const QTreeWidgetItem& row) {
    return row.data(kNameColumn, kStoredPathRole).toString();
}

bool RowEnabled(const QTreeWidgetItem& row) {
    return RecordOfRow(row).enabled;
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
