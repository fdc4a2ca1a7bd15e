#pragma once

#include <QIcon>
#include <filesystem>

namespace lunavel {

// The icon of an item, drawn by the list at 16 pixels: a desktop entry's `Icon` from the icon theme
// (or the icon file it names), a folder's icon, else the generic executable icon; a null icon when
// nothing exists at the path. Icons are looked up once per distinct name and kept for the run.
QIcon FileIcon(const std::filesystem::path& item);

} // namespace lunavel
