// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include "svg_icon.h"

#include <QFile>
#include <QHash>

namespace lunavel {
namespace {

// Loads SVG pictures by name from the resources and keeps each result, a null icon included, so a
// picture that could not be opened is not tried again.
QIcon LoadedPicture(const QString& name) {
    QFile file(QStringLiteral(":/pictures/%1.svg").arg(name));
    return file.open(QIODevice::ReadOnly) ? DrawnSvgIcon(file.readAll()) : QIcon();
}

} // namespace

QIcon NamedPicture(const QString& name) {
    static QHash<QString, QIcon> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        found = loaded.insert(name, LoadedPicture(name));
    }
    return *found;
}

} // namespace lunavel
