// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QSize>

namespace lunavel {

// The SVG document as an icon, drawn by Qt's SVG library itself at each size the first time that
// size is asked for; a null icon when the document does not parse. Not through QIcon's own loading,
// which needs an icon engine plugin that not every system installs with the library.
// `availableSizes` are the sizes the icon tells it is made for; none for one that scales to any.
QIcon DrawnSvgIcon(const QByteArray& svg, const QList<QSize>& availableSizes = {});

} // namespace lunavel
