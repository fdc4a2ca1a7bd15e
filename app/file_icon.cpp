// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_icon.h"

#include "file_io.h"
#include "pictures.h"
#include "svg_icon.h"
#include "system_services.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QPixmap>
#include <QXmlStreamReader>
#include <algorithm>
#include <optional>

namespace lunavel {
namespace {

constexpr int kListIconSize = 16;
// Icon files are at most a few hundred KiB; a larger one is refused before it is read.
constexpr std::size_t kMaxIconFileBytes = 4 * 1024 * 1024;

QStringView LocalName(QStringView qualifiedName) {
    return qualifiedName.mid(qualifiedName.lastIndexOf(u':') + 1);
}

bool RefersOutside(QStringView element, const QXmlStreamAttribute& attribute) {
    if (LocalName(attribute.qualifiedName()).compare(u"href", Qt::CaseInsensitive) != 0) {
        return false;
    }
    const QStringView value = attribute.value();
    if (value.startsWith(u"data:")) {
        return false;
    }
    // Qt reads an image's href as a file name, even one that starts with '#'.
    return !value.startsWith(u'#') ||
           LocalName(element).compare(u"image", Qt::CaseInsensitive) == 0;
}

QIcon SvgIcon(const QByteArray& svg) {
    if (!IsSelfContainedSvg(svg)) {
        return {};
    }
    // Drawn at the list's 16 pixels at its first paint, twice that only on a HiDPI screen.
    return DrawnSvgIcon(svg,
                        {{kListIconSize, kListIconSize}, {2 * kListIconSize, 2 * kListIconSize}});
}

QIcon RasterIcon(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // That decoder alone: another one, chosen from the contents, could be the SVG one.
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

// An icon theme's formats: PNG and XPM by their signatures, anything else must be a safe SVG.
QIcon DecodedIcon(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n")) {
        return RasterIcon(bytes, "png");
    }
    if (bytes.startsWith("/* XPM */")) {
        return RasterIcon(bytes, "xpm");
    }
    return SvgIcon(bytes);
}

// The icon drawn from the file's bytes, read once: a file swapped after the check changes
// nothing. Null when the file is no regular file, too large, or no picture we draw.
QIcon IconFromFile(const std::filesystem::path& file) {
    const auto contents = ReadWholeFile(file, kMaxIconFileBytes);
    if (!contents) {
        return {};
    }
    return DecodedIcon(QByteArray(contents->data(), qsizetype(contents->size())));
}

IconThemeSettings CurrentThemeSettings() {
    IconThemeSettings settings{QIcon::themeName().toStdString(), {}};
    for (const QString& path : QIcon::themeSearchPaths()) {
        settings.searchPaths.emplace_back(path.toStdString());
    }
    return settings;
}

// What the list has looked up in one icon theme.
class LoadedIcons {
public:
    explicit LoadedIcons(IconThemeSettings settings) : finder_(std::move(settings)) {}

    const IconThemeSettings& settings() const { return finder_.settings(); }

    QIcon Icon(const ItemIconSource& source) {
        using Kind = ItemIconSource::Kind;
        switch (source.kind) {
        case Kind::Missing:
            return {};
        case Kind::Generic:
            return Generic();
        case Kind::Folder:
            return Folder();
        case Kind::Named:
        case Kind::File:
            break;
        }
        const QString key = QString::fromStdString(source.name);
        if (const auto found = byName_.constFind(key); found != byName_.cend()) {
            return *found;
        }
        QIcon icon = source.kind == Kind::File ? IconFromFile(source.name) : ThemeIcon(source.name);
        if (icon.isNull()) {
            icon = Generic();
        }
        byName_.insert(key, icon);
        return icon;
    }

private:
    QIcon ThemeIcon(const std::string& name) {
        const auto file = finder_.Find(name, kListIconSize);
        return file ? IconFromFile(*file) : QIcon();
    }

    QIcon ThemeIconOrPicture(const std::string& name, const QString& picture) {
        QIcon icon = ThemeIcon(name);
        return icon.isNull() ? NamedPicture(picture) : icon;
    }

    QIcon Generic() {
        if (!generic_) {
            generic_ =
                ThemeIconOrPicture("application-x-executable", QStringLiteral("application"));
        }
        return *generic_;
    }

    QIcon Folder() {
        if (!folder_) {
            folder_ = ThemeIconOrPicture("folder", QStringLiteral("folder"));
        }
        return *folder_;
    }

    IconFinder finder_;
    QHash<QString, QIcon> byName_;
    std::optional<QIcon> generic_;
    std::optional<QIcon> folder_;
};

// The icons of this run. A run keeps one theme; when it changes (tests change it), the look-ups
// start afresh.
LoadedIcons& IconsOfTheRun() {
    static std::optional<LoadedIcons> icons;
    IconThemeSettings settings = CurrentThemeSettings();
    if (!icons || icons->settings() != settings) {
        icons.emplace(std::move(settings));
    }
    return *icons;
}

} // namespace

bool IsSelfContainedSvg(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    // Names as Qt's SVG reader sees them, prefixes and all.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.qualifiedName();
            const auto attributes = reader.attributes();
            if (std::any_of(attributes.begin(), attributes.end(),
                            [element](const auto& a) { return RefersOutside(element, a); })) {
                return false;
            }
            break;
        }
        // Qt reads the stylesheet file that an xml-stylesheet instruction names.
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        default:
            break;
        }
    }
    return !reader.hasError();
}

QIcon FileIcon(const std::filesystem::path& item) {
    return IconsOfTheRun().Icon(ItemIcon(item));
}

} // namespace lunavel
