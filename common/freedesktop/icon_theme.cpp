// SPDX-License-Identifier: GPL-3.0-or-later
#include "icon_theme.h"

#include "key_file.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace lunavel {
namespace {

// Sizes past this are no icon's; the bound keeps the arithmetic on them far from overflowing.
constexpr int kMaxDirectoryNumber = 1 << 14;

constexpr std::array<std::string_view, 3> kExtensions = {".png", ".svg", ".xpm"};

std::string_view Value(const KeyFileGroup& group, std::string_view key) {
    const auto found = group.find(key);
    return found == group.end() ? std::string_view{} : std::string_view(found->second);
}

std::vector<std::string> List(const KeyFileGroup& group, std::string_view key) {
    std::vector<std::string> items;
    for (const auto item : SplitOn(Value(group, key), ',')) {
        if (const auto trimmed = Trim(item, kKeyFileBlanks); !trimmed.empty()) {
            items.emplace_back(trimmed);
        }
    }
    return items;
}

std::optional<int> Number(const KeyFileGroup& group, std::string_view key) {
    const auto text = Value(group, key);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty() || number < 0 ||
        number > kMaxDirectoryNumber) {
        return std::nullopt;
    }
    return number;
}

IconDirectory::Type TypeOf(std::string_view type) {
    if (type == "Fixed") {
        return IconDirectory::Type::Fixed;
    }
    if (type == "Scalable") {
        return IconDirectory::Type::Scalable;
    }
    return IconDirectory::Type::Threshold;
}

// A directory named in the index must stay inside the theme's folder.
bool StaysInsideTheme(std::string_view path) {
    if (path.front() == '/') {
        return false;
    }
    const auto parts = SplitOn(path, '/');
    return std::ranges::none_of(parts, [](std::string_view part) { return part == ".."; });
}

std::optional<IconDirectory> DirectoryOf(const std::string& path, const KeyFileGroups& groups) {
    const auto group = groups.find(path);
    if (group == groups.end() || !StaysInsideTheme(path)) {
        return std::nullopt;
    }
    const auto size = Number(group->second, "Size");
    if (!size || *size == 0) {
        return std::nullopt;
    }
    IconDirectory directory;
    directory.path = path;
    directory.type = TypeOf(Value(group->second, "Type"));
    directory.size = *size;
    directory.scale = std::max(1, Number(group->second, "Scale").value_or(1));
    directory.minSize = Number(group->second, "MinSize").value_or(*size);
    directory.maxSize = Number(group->second, "MaxSize").value_or(*size);
    directory.threshold = Number(group->second, "Threshold").value_or(2);
    return directory;
}

struct SizeRange {
    long long low;
    long long high;
};

// The pixel sizes the directory's icons are drawn for, at its scale.
SizeRange RangeOf(const IconDirectory& directory) {
    const long long scale = directory.scale;
    switch (directory.type) {
    case IconDirectory::Type::Fixed:
        return {directory.size * scale, directory.size * scale};
    case IconDirectory::Type::Scalable:
        return {directory.minSize * scale, directory.maxSize * scale};
    case IconDirectory::Type::Threshold:
        break;
    }
    return {(directory.size - directory.threshold) * scale,
            (directory.size + directory.threshold) * scale};
}

// A theme or icon name: one path component that is neither "." nor "..".
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void AddWithParents(const std::string& theme, IconStore& store, std::vector<std::string>& chain) {
    if (!IsPlainName(theme) || std::ranges::find(chain, theme) != chain.end()) {
        return;
    }
    chain.push_back(theme);
    if (const IconTheme* found = store.Theme(theme)) {
        for (const std::string& parent : found->index.inherits) {
            AddWithParents(parent, store, chain);
        }
    }
}

std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::string& stem, IconStore& store) {
    for (const std::string_view extension : kExtensions) {
        std::string fileName = stem;
        fileName += extension;
        if (store.HasFile(folder, fileName)) {
            return folder / fileName;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindInTheme(const std::string& stem, int size,
                                                 const IconTheme& theme, IconStore& store) {
    for (const IconDirectory* directory : DirectoriesBySize(theme.index, size)) {
        for (const std::filesystem::path& folder : theme.folders) {
            if (auto found = FindInFolder(folder / directory->path, stem, store)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

IconThemeIndex ParseIconThemeIndex(std::string_view text) {
    const KeyFileGroups groups = ParseKeyFile(text);
    IconThemeIndex index;
    const auto main = groups.find("Icon Theme");
    if (main == groups.end()) {
        return index;
    }
    index.inherits = List(main->second, "Inherits");
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        for (const std::string& path : List(main->second, key)) {
            if (auto directory = DirectoryOf(path, groups)) {
                index.directories.push_back(std::move(*directory));
            }
        }
    }
    return index;
}

bool DirectoryMatchesSize(const IconDirectory& directory, int size) {
    const SizeRange range = RangeOf(directory);
    return directory.scale == 1 && range.low <= size && size <= range.high;
}

int DirectorySizeDistance(const IconDirectory& directory, int size) {
    const SizeRange range = RangeOf(directory);
    if (size < range.low) {
        return static_cast<int>(range.low - size);
    }
    if (size > range.high) {
        return static_cast<int>(size - range.high);
    }
    return 0;
}

std::vector<const IconDirectory*> DirectoriesBySize(const IconThemeIndex& index, int size) {
    std::vector<const IconDirectory*> directories;
    directories.reserve(index.directories.size());
    for (const IconDirectory& directory : index.directories) {
        directories.push_back(&directory);
    }
    // Not std::ranges: clang 14, which builds the fuzzers, rejects libstdc++ 12's subrange.
    const auto others = std::stable_partition(
        directories.begin(), directories.end(),
        [size](const auto* directory) { return DirectoryMatchesSize(*directory, size); });
    std::stable_sort(others, directories.end(), [size](const auto* a, const auto* b) {
        return DirectorySizeDistance(*a, size) < DirectorySizeDistance(*b, size);
    });
    return directories;
}

std::optional<std::string> IconFileStem(std::string_view iconName) {
    for (const std::string_view extension : kExtensions) {
        if (iconName.ends_with(extension)) {
            iconName.remove_suffix(extension.size());
            break;
        }
    }
    if (!IsPlainName(iconName)) {
        return std::nullopt;
    }
    return std::string(iconName);
}

std::vector<std::string> ThemeChain(const std::string& theme, IconStore& store) {
    std::vector<std::string> chain;
    AddWithParents(theme, store, chain);
    AddWithParents("hicolor", store, chain);
    return chain;
}

std::vector<std::filesystem::path>
IconBaseFolders(const std::vector<std::filesystem::path>& searchPaths) {
    std::vector<std::filesystem::path> bases;
    for (const std::filesystem::path& path : searchPaths) {
        if (path.is_absolute() && std::ranges::find(bases, path) == bases.end()) {
            bases.push_back(path);
        }
    }
    if (std::ranges::find(bases, kPixmapsFolder) == bases.end()) {
        bases.push_back(kPixmapsFolder);
    }
    return bases;
}

std::optional<std::filesystem::path> FindIconFile(std::string_view iconName, int size,
                                                  const std::string& theme,
                                                  const std::vector<std::filesystem::path>& bases,
                                                  IconStore& store) {
    const auto stem = IconFileStem(iconName);
    if (!stem) {
        return std::nullopt;
    }
    for (const std::string& name : ThemeChain(theme, store)) {
        if (const IconTheme* found = store.Theme(name)) {
            if (auto file = FindInTheme(*stem, size, *found, store)) {
                return file;
            }
        }
    }
    for (const std::filesystem::path& base : bases) {
        if (auto file = FindInFolder(base, *stem, store)) {
            return file;
        }
    }
    return std::nullopt;
}

} // namespace lunavel
