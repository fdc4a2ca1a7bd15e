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

// The order is a preference: FindInFolder returns the first that exists. kCacheFormatFlags is
// indexed in parallel, so change both together.
constexpr std::array<std::string_view, 3> kExtensions = {".png", ".svg", ".xpm"};

// The view points into the group's own string, so the group must outlive it. An absent key reads
// the same as an empty value.
std::string_view Value(const KeyFileGroup& group, std::string_view key) {
    const auto found = group.find(key);
    return found == group.end() ? std::string_view{} : std::string_view(found->second);
}

std::vector<std::string> List(const KeyFileGroup& group, std::string_view key) {
    std::vector<std::string> items;
    for (const auto item : SplitOn(Value(group, key), ',')) {
        // Blank items are dropped, so "a,,b" gives two items and StaysInsideTheme never gets an
        // empty path.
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
    // Trailing text, a negative number or one above 16384 counts as no number at all, and callers
    // then use their default.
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
    // A missing or unknown type lands here too.
    return IconDirectory::Type::Threshold;
}

// A directory named in the index must stay inside the theme's folder.
bool StaysInsideTheme(std::string_view path) {
    // front() needs a non-empty path, which List sees to.
    if (path.front() == '/') {
        return false;
    }
    const auto parts = SplitOn(path, '/');
    return std::ranges::none_of(parts, [](std::string_view part) { return part == ".."; });
}

std::optional<IconDirectory> DirectoryOf(const std::string& path, const KeyFileGroups& groups) {
    const auto group = groups.find(path);
    // A directory that the index lists but gives no group of its own is dropped, since its size
    // would be unknown.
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
    // A Scale of 0 is raised to 1; it would otherwise shrink the directory's whole size range to
    // 0.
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
    // Size 48 with threshold 2 covers 46 to 50 at scale 1, and 92 to 100 at scale 2.
    return {(directory.size - directory.threshold) * scale,
            (directory.size + directory.threshold) * scale};
}

// A theme or icon name: one path component that is neither "." nor "..".
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void AddWithParents(const std::string& theme, IconStore& store, std::vector<std::string>& chain) {
    // The search through the chain drops duplicates and also ends the recursion when themes
    // inherit from each other in a circle.
    if (!IsPlainName(theme) || std::ranges::find(chain, theme) != chain.end()) {
        return;
    }
    // A theme goes in before its parents, and each parent's own ancestors before the next parent.
    // The name stays in the chain even if the store has no such theme.
    chain.push_back(theme);
    if (const IconTheme* found = store.Theme(theme)) {
        for (const std::string& parent : found->index.inherits) {
            AddWithParents(parent, store, chain);
        }
    }
}

std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::string& directory,
                                                  const std::string& stem, IconStore& store) {
    for (const std::string_view extension : kExtensions) {
        std::string fileName = stem;
        fileName += extension;
        if (store.HasFile(folder, directory, fileName)) {
            // An empty directory means the folder itself, which is how FindIconFile looks for
            // icons lying loose in a base folder.
            return (directory.empty() ? folder : folder / directory) / fileName;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindInTheme(const std::string& stem, int size,
                                                 const IconTheme& theme, IconStore& store) {
    // Directories are the outer loop, so a better size in a later folder wins over a worse size in
    // an earlier one.
    for (const IconDirectory* directory : DirectoriesBySize(theme.index, size)) {
        for (const std::filesystem::path& folder : theme.folders) {
            if (auto found = FindInFolder(folder, directory->path, stem, store)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

constexpr std::uint16_t kCacheVersion[] = {1, 0};
// Marks the end of a bucket's chain in ImageList.
constexpr std::uint32_t kCacheNone = 0xffffffff;

// The flag of each extension in a cached image, in kExtensions' order.
constexpr std::array<std::uint16_t, 3> kCacheFormatFlags = {4, 2, 1};

// GTK's hash of an icon name, over signed characters.
std::uint32_t CacheNameHash(std::string_view name) {
    if (name.empty()) {
        return 0;
    }
    auto hash = static_cast<std::uint32_t>(static_cast<signed char>(name.front()));
    for (const char c : name.substr(1)) {
        // This is hash * 31 + c, wrapping at 32 bits: "ab" gives 97 * 31 + 98 = 3105. The signed
        // cast matters for bytes above 127, which would otherwise hash to another value and miss
        // their bucket.
        hash = (hash << 5) - hash + static_cast<std::uint32_t>(static_cast<signed char>(c));
    }
    return hash;
}

} // namespace

std::optional<IconThemeCache> IconThemeCache::Parse(std::string bytes) {
    IconThemeCache cache(std::move(bytes));
    // HalfWord gives nothing for a file too short to hold the version, which compares unequal and
    // is refused as well.
    if (cache.HalfWord(0) != kCacheVersion[0] || cache.HalfWord(2) != kCacheVersion[1]) {
        return std::nullopt;
    }
    const auto hash = cache.Word(4);
    const auto directories = cache.Word(8);
    // ImageList and DirectoryIs dereference Word(4) and Word(8) without a check, so a cache where
    // these cannot be read must not get past here.
    if (!hash || !directories || !cache.Word(*hash) || !cache.Word(*directories)) {
        return std::nullopt;
    }
    return cache;
}

bool IconThemeCache::Has(std::string_view directory, std::string_view fileName) const {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    // The dot is part of the searched text, as kExtensions holds it too.
    const auto extension = std::ranges::find(kExtensions, fileName.substr(dot));
    if (extension == kExtensions.end()) {
        return false;
    }
    const std::uint16_t flag = kCacheFormatFlags[extension - kExtensions.begin()];
    // A look-up asks for one name in every directory in turn.
    if (const auto stem = fileName.substr(0, dot); stem != lastStem_) {
        // The memo is written even though the method is const. A name that was not found is
        // remembered as well, so its list is not searched for again in the next directory.
        lastStem_ = stem;
        lastList_ = ImageList(stem);
    }
    const auto list = lastList_;
    const auto count = list ? Word(*list) : std::nullopt;
    if (!count) {
        return false;
    }
    // An image entry takes 8 bytes, so the second bound stops a corrupt count from running longer
    // than the file could justify.
    for (std::uint32_t image = 0; image < *count && image < bytes_.size() / 8; ++image) {
        // The list is a 4-byte count, then entries that begin with a 2-byte directory index and 2
        // bytes of format flags.
        const std::uint32_t offset = *list + 4 + image * 8;
        const auto index = HalfWord(offset);
        const auto flags = HalfWord(offset + 2);
        if (!index || !flags) {
            return false;
        }
        if ((*flags & flag) != 0 && DirectoryIs(*index, directory)) {
            return true;
        }
    }
    return false;
}

std::optional<std::uint32_t> IconThemeCache::Word(std::uint32_t offset) const {
    // Comparing the offset first keeps the subtraction from wrapping below zero.
    if (offset > bytes_.size() || bytes_.size() - offset < 4) {
        return std::nullopt;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
    // The high byte comes first: 00 00 01 02 reads as 258. Unsigned bytes keep values above 127
    // from spreading their sign into the other bits.
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 |
           std::uint32_t{at[3]};
}

std::optional<std::uint16_t> IconThemeCache::HalfWord(std::uint32_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 2) {
        return std::nullopt;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(bytes_.data()) + offset;
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

// The text that starts at `offset` and ends with a NUL inside the cache.
std::optional<std::string_view> IconThemeCache::Text(std::uint32_t offset) const {
    if (offset >= bytes_.size()) {
        return std::nullopt;
    }
    const auto end = bytes_.find('\0', offset);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    // The view points into bytes_ and lasts no longer than the cache does.
    return std::string_view(bytes_).substr(offset, end - offset);
}

// Where the images of the icon called `stem` are listed: its bucket's chain, followed at most
// as many steps as the cache could hold icons.
std::optional<std::uint32_t> IconThemeCache::ImageList(std::string_view stem) const {
    const std::uint32_t hash = *Word(4);
    const auto buckets = Word(hash);
    // Zero buckets would make the modulo below divide by zero.
    if (!buckets || *buckets == 0) {
        return std::nullopt;
    }
    // The bucket offsets follow the 4-byte count: with the table at 12 and 10 buckets, hash 3105
    // falls in bucket 5, read at 12 + 4 + 20 = 36.
    auto icon = Word(hash + 4 + (CacheNameHash(stem) % *buckets) * 4);
    // An icon record takes at least 12 bytes: the next record's offset, the name's and the image
    // list's. The step bound ends a corrupt chain that loops back on itself.
    for (std::size_t step = 0; icon && *icon != kCacheNone && step < bytes_.size() / 12; ++step) {
        const auto name = Word(*icon + 4);
        if (name && Text(*name) == stem) {
            return Word(*icon + 8);
        }
        icon = Word(*icon);
    }
    return std::nullopt;
}

bool IconThemeCache::DirectoryIs(std::uint16_t index, std::string_view directory) const {
    const std::uint32_t list = *Word(8);
    const auto count = Word(list);
    if (!count || index >= *count) {
        return false;
    }
    // The directory names' offsets follow the count, 4 bytes apiece.
    const auto name = Word(list + 4 + std::uint32_t{index} * 4);
    return name && Text(*name) == directory;
}

IconThemeIndex ParseIconThemeIndex(std::string_view text) {
    const KeyFileGroups groups = ParseKeyFile(text);
    IconThemeIndex index;
    const auto main = groups.find("Icon Theme");
    if (main == groups.end()) {
        return index;
    }
    index.inherits = List(main->second, "Inherits");
    // Both lists end up in one vector, the scaled ones after the others, and index order later
    // decides between equally distant directories.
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
    // Sizes are asked for at scale 1. A Fixed directory of size 24 at scale 2 covers 48 pixels,
    // yet is no match for 48; its distance of 0 puts it at the front of the remaining ones
    // instead.
    return directory.scale == 1 && range.low <= size && size <= range.high;
}

// For a range of 46 to 50, asking for 32 gives 14, and so does asking for 64.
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

// The pointers lead into index.directories, so the index must outlive the result and stay
// unchanged. Matching directories come first in index order, then the rest by rising distance.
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
            // One extension at most is removed: "a.png.svg" becomes "a.png". Other dots stay, so
            // "org.app" is kept whole, while a bare ".png" leaves an empty name and is refused.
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
    // If the theme already inherits hicolor, directly or not, this adds nothing and hicolor keeps
    // its earlier place.
    AddWithParents("hicolor", store, chain);
    return chain;
}

std::vector<std::filesystem::path>
IconBaseFolders(const std::vector<std::filesystem::path>& searchPaths) {
    std::vector<std::filesystem::path> bases;
    for (const std::filesystem::path& path : searchPaths) {
        // Of equal paths the first keeps its place, as the order of the bases decides which folder
        // is searched first.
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
    // A name with a slash, such as an absolute path, ends here without a look-up.
    if (!stem) {
        return std::nullopt;
    }
    // One theme is searched in all its sizes before the next, so a poor size in the chosen theme
    // wins over an exact one in its parent.
    for (const std::string& name : ThemeChain(theme, store)) {
        // The chain may hold names of themes that the store does not have.
        if (const IconTheme* found = store.Theme(name)) {
            if (auto file = FindInTheme(*stem, size, *found, store)) {
                return file;
            }
        }
    }
    // Loose files in the base folders are the last resort, and the size plays no part in them.
    for (const std::filesystem::path& base : bases) {
        if (auto file = FindInFolder(base, {}, *stem, store)) {
            return file;
        }
    }
    return std::nullopt;
}

} // namespace lunavel
