// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIcon>
#include <filesystem>

namespace lunavel {

// The icon of an item, drawn by the list at 16 pixels: a desktop entry's `Icon` from the icon theme
// (or the icon file it names), a folder's icon, else the theme's generic application icon or a
// picture of our own; a null icon when nothing exists at the path. Icon files are read here as
// regular files only and decoded from their bytes, so that no look-up ever blocks; each distinct
// icon is looked up once and kept for the run.
QIcon FileIcon(const std::filesystem::path& item);

// True when the SVG document parses whole and refers to nothing outside itself, so that drawing it
// opens no file: each href a `data:` URL or a `#fragment` (an image's a `data:` URL only), and no
// processing instruction. Only such a document is drawn.
bool IsSelfContainedSvg(const QByteArray& svg);

} // namespace lunavel
