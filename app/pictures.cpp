// SPDX-License-Identifier: GPL-3.0-or-later
#include "pictures.h"

#include <QHash>

namespace lunavel {

// A static hash holds the icons by name, filled on a miss without a lock, so calls belong on one
// thread.
QIcon NamedPicture(const QString& name) {
    static QHash<QString, QIcon> loaded;
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        found = loaded.insert(name, QIcon(QStringLiteral(":/pictures/%1.svg").arg(name)));
    }
    return *found;
}

} // namespace lunavel
