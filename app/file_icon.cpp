#include "file_icon.h"

#include "desktop_entry.h"
#include "file_io.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStyle>

namespace lunavel {
namespace {

const QString kExecutableIcon = QStringLiteral("application-x-executable");
const QString kFolderIcon = QStringLiteral("folder");

// Nothing at the path gives an empty name; an entry that names no icon, or cannot be read, gives
// the generic icon.
QString DesktopEntryIconName(const std::filesystem::path& entry) {
    const auto contents = ReadWholeFile(entry, kMaxDesktopEntryBytes);
    switch (contents.kind) {
    case FileContents::Kind::Missing:
        return {};
    case FileContents::Kind::Failed: {
        std::error_code error;
        return std::filesystem::is_directory(entry, error) ? kFolderIcon : kExecutableIcon;
    }
    case FileContents::Kind::Ok:
        break;
    }
    const auto name = DesktopEntry::Parse(contents.text).string("Icon");
    return name.empty() ? kExecutableIcon : QString::fromStdString(name);
}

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

// The name of the item's icon, empty when nothing is there. One look at the file system per item:
// a list loads many of them at start.
QString IconName(const std::filesystem::path& item) {
    if (IsDesktopEntryPath(item)) {
        return DesktopEntryIconName(item);
    }
    std::error_code error;
    const auto status = std::filesystem::status(item, error);
    if (!std::filesystem::exists(status)) {
        return {};
    }
    return std::filesystem::is_directory(status) ? kFolderIcon : kExecutableIcon;
}

} // namespace

QIcon FileIcon(const std::filesystem::path& item) {
    const QString name = IconName(item);
    return name.isEmpty() ? QIcon() : CachedIcon(name);
}

} // namespace lunavel
