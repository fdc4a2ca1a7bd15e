// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The freedesktop Icon Theme Specification as pure functions over text and values; the file
// system comes in through IconStore, so that the rules are tested on tables.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// index.theme files are tens of KiB; anything far larger is not one.
inline constexpr std::size_t kMaxIconThemeIndexBytes = 1024 * 1024;
// The largest themes' icon-theme.cache files are a few MiB.
inline constexpr std::size_t kMaxIconThemeCacheBytes = 32 * 1024 * 1024;

// The folder of unthemed icons, looked in after every theme.
inline const std::filesystem::path kPixmapsFolder = "/usr/share/pixmaps";

// One subdirectory of a theme and the icon sizes it holds.
struct IconDirectory {
    enum class Type { Fixed, Scalable, Threshold };

    std::string path; // relative to the theme's folder: "16x16/apps"
    Type type = Type::Threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;

    bool operator==(const IconDirectory&) const = default;
};

struct IconThemeIndex {
    std::vector<std::string> inherits;
    std::vector<IconDirectory> directories; // in the order of Directories, then ScaledDirectories
};

// Reads an index.theme. A directory without its group or a valid Size is left out, and so is one
// that would lead out of the theme's folder; when a key appears twice in a group the last counts.
IconThemeIndex ParseIconThemeIndex(std::string_view text);

// Whether the directory holds icons drawn for `size` pixels at scale 1.
bool DirectoryMatchesSize(const IconDirectory& directory, int size);

// How far the directory's icons are from `size` pixels at scale 1; 0 inside its range.
int DirectorySizeDistance(const IconDirectory& directory, int size);

// The theme's directories in the order to look in for an icon of `size` pixels: those that match
// the size in the index's order, then the others from the closest, ties in the index's order.
std::vector<const IconDirectory*> DirectoriesBySize(const IconThemeIndex& index, int size);

// The name of the icon files for an Icon value: "foo.png" gives "foo", as older entries name the
// file rather than the icon; nothing for a value that cannot name a theme icon.
std::optional<std::string> IconFileStem(std::string_view iconName);

// A theme folder's icon-theme.cache, as gtk-update-icon-cache writes it (version 1.0): which of
// its directories hold an icon, and in which formats, so that a look-up lists no folder.
class IconThemeCache {
public:
    // Null for bytes that are no cache of that version. Every offset is checked when it is read,
    // so a damaged or hostile file can only answer wrongly, never read out of bounds or loop.
    static std::optional<IconThemeCache> Parse(std::string bytes);

    // Whether the cache lists `fileName` ("name.png", ".svg" or ".xpm") in `directory`, the
    // directory's path as the theme's index names it.
    bool Has(std::string_view directory, std::string_view fileName) const;

private:
    explicit IconThemeCache(std::string bytes) : bytes_(std::move(bytes)) {}

    std::optional<std::uint32_t> Word(std::uint32_t offset) const;
    std::optional<std::uint16_t> HalfWord(std::uint32_t offset) const;
    std::optional<std::string_view> Text(std::uint32_t offset) const;
    std::optional<std::uint32_t> ImageList(std::string_view stem) const;
    bool DirectoryIs(std::uint16_t index, std::string_view directory) const;

    std::string bytes_;
    mutable std::string lastStem_;
    mutable std::optional<std::uint32_t> lastList_;
};

// A theme as the look-up sees it.
struct IconTheme {
    std::vector<std::filesystem::path>
        folders; // the theme's folder in each base folder that has one
    IconThemeIndex index;
};

// What the look-up reads from the file system.
class IconStore {
public:
    virtual ~IconStore() = default;
    // The named theme, null when no base folder holds a readable index of it.
    virtual const IconTheme* Theme(const std::string& name) = 0;
    // True when `directory` of `folder` (empty: the folder itself) holds a regular file called
    // `fileName`.
    virtual bool HasFile(const std::filesystem::path& folder, const std::string& directory,
                         const std::string& fileName) = 0;
};

// The themes to look in, in order: `theme`, the themes it inherits (depth first, each once), then
// hicolor.
std::vector<std::string> ThemeChain(const std::string& theme, IconStore& store);

// The base folders of the look-up: the absolute ones of `searchPaths`, then the pixmaps folder.
std::vector<std::filesystem::path>
IconBaseFolders(const std::vector<std::filesystem::path>& searchPaths);

// The file of the icon for `size` pixels: in the first theme of the chain that has it, from the
// directory that suits the size best; else an unthemed icon directly in one of `bases`.
std::optional<std::filesystem::path> FindIconFile(std::string_view iconName, int size,
                                                  const std::string& theme,
                                                  const std::vector<std::filesystem::path>& bases,
                                                  IconStore& store);

} // namespace lunavel
