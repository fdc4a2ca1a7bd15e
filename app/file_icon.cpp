#include "file_icon.h"

#include "system_services.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>

namespace lunavel {
namespace {

const QString kExecutableIcon = QStringLiteral("application-x-executable");
const QString kFolderIcon = QStringLiteral("folder");

QIcon StyleIcon(QStyle::StandardPixmap pixmap) {
    return QApplication::style()->standardIcon(pixmap);
}

QIcon CachedIcon(const QString& name);

QIcon LoadIcon(const QString& name) {
    if (name == kFolderIcon) {
        return QIcon::fromTheme(name, StyleIcon(QStyle::SP_DirIcon));
    }
    if (name == kExecutableIcon) {
        return QIcon::fromTheme(name, StyleIcon(QStyle::SP_FileIcon));
    }
    if (name.startsWith(QLatin1Char('/'))) {
        return QFile::exists(name) ? QIcon(name) : CachedIcon(kExecutableIcon);
    }
    // Older entries give the icon's file name; the theme wants it without the extension.
    QString themeName = name;
    themeName.remove(QRegularExpression(QStringLiteral("\\.(png|svg|xpm)$")));
    return QIcon::fromTheme(themeName, CachedIcon(kExecutableIcon));
}

QIcon CachedIcon(const QString& name) {
    static QHash<QString, QIcon> loaded;
    if (const auto found = loaded.constFind(name); found != loaded.cend()) {
        return *found;
    }
    QIcon icon = LoadIcon(name);
    loaded.insert(name, icon);
    return icon;
}

// The cache key of the item's icon, empty when nothing is there.
QString IconName(const ItemIconSource& source) {
    using Kind = ItemIconSource::Kind;
    switch (source.kind) {
    case Kind::Missing:
        return {};
    case Kind::Generic:
        return kExecutableIcon;
    case Kind::Folder:
        return kFolderIcon;
    case Kind::Named:
    case Kind::File:
        break;
    }
    return QString::fromStdString(source.name);
}

} // namespace

QIcon FileIcon(const std::filesystem::path& item) {
    const QString name = IconName(ItemIcon(item));
    return name.isEmpty() ? QIcon() : CachedIcon(name);
}

} // namespace lunavel
