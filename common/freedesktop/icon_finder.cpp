// SPDX-License-Identifier: GPL-3.0-or-later
// The icon theme look-up on the real file system: the rules are icon_theme.cpp's, this side only
// reads, and reads each index and folder once.
#include "file_io.h"
#include "icon_theme.h"
#include "system_services.h"

#include <map>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace lunavel {

class IconFinder::Store : public IconStore {
public:
    explicit Store(std::vector<std::filesystem::path> bases) : bases_(std::move(bases)) {}

    const std::vector<std::filesystem::path>& bases() const { return bases_; }

    const IconTheme* Theme(const std::string& name) override {
        auto [found, added] = themes_.try_emplace(name);
        if (added) {
            found->second = LoadTheme(name);
        }
        return found->second ? &*found->second : nullptr;
    }

    bool HasFile(const std::filesystem::path& folder, const std::string& directory,
                 const std::string& fileName) override {
        // Most look-ups ask a theme's every directory: the cache answers without making a path.
        const IconThemeCache* cache = directory.empty() ? nullptr : Cache(folder);
        if (cache != nullptr && !cache->Has(directory, fileName)) {
            return false;
        }
        const std::filesystem::path inside = directory.empty() ? folder : folder / directory;
        if (cache == nullptr && !Listed(inside, fileName)) {
            return false;
        }
        // stat does not open the file: a FIFO or a device is seen for what it is, unopened.
        std::error_code ignored;
        return std::filesystem::is_regular_file(inside / fileName, ignored);
    }

private:
    // The theme's folders, and the first readable index.theme among them. A FIFO, a folder or a
    // file too large to be an index is passed over, never waited on.
    std::optional<IconTheme> LoadTheme(const std::string& name) const {
        IconTheme theme;
        std::optional<std::string> indexText;
        for (const std::filesystem::path& base : bases_) {
            std::error_code ignored;
            const std::filesystem::path folder = base / name;
            if (!std::filesystem::is_directory(folder, ignored)) {
                continue;
            }
            theme.folders.push_back(folder);
            if (!indexText) {
                auto contents = ReadWholeFile(folder / "index.theme", kMaxIconThemeIndexBytes);
                if (contents) {
                    indexText = std::move(contents).value();
                }
            }
        }
        if (!indexText) {
            return std::nullopt;
        }
        theme.index = ParseIconThemeIndex(*indexText);
        return theme;
    }

    bool Listed(const std::filesystem::path& folder, const std::string& fileName) {
        auto [found, added] = folders_.try_emplace(folder.native());
        if (added) {
            found->second = ListFolder(folder);
        }
        return found->second.contains(fileName);
    }

    const IconThemeCache* Cache(const std::filesystem::path& themeFolder) {
        auto [found, added] = caches_.try_emplace(themeFolder.native());
        if (added) {
            found->second = LoadCache(themeFolder);
        }
        return found->second ? &*found->second : nullptr;
    }

    // The theme folder's cache, unless it is older than the folder, as the desktop's own
    // look-up leaves a stale cache aside too.
    static std::optional<IconThemeCache> LoadCache(const std::filesystem::path& themeFolder) {
        const std::filesystem::path file = themeFolder / "icon-theme.cache";
        struct stat folderInfo {};
        struct stat cacheInfo {};
        if (::stat(themeFolder.c_str(), &folderInfo) != 0 ||
            ::stat(file.c_str(), &cacheInfo) != 0 || cacheInfo.st_mtime < folderInfo.st_mtime) {
            return std::nullopt;
        }
        auto contents = ReadWholeFile(file, kMaxIconThemeCacheBytes);
        if (!contents) {
            return std::nullopt;
        }
        return IconThemeCache::Parse(std::move(contents).value());
    }

    // The names in a folder; none when it is missing or no folder.
    static std::unordered_set<std::string> ListFolder(const std::filesystem::path& folder) {
        std::unordered_set<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
             entry.increment(error)) {
            names.insert(entry->path().filename().string());
        }
        return names;
    }

    std::vector<std::filesystem::path> bases_;
    std::map<std::string, std::optional<IconTheme>, std::less<>> themes_;
    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
    std::unordered_map<std::string, std::optional<IconThemeCache>> caches_;
};

IconFinder::IconFinder(IconThemeSettings settings)
    : settings_(std::move(settings)),
      store_(std::make_unique<Store>(IconBaseFolders(settings_.searchPaths))) {}

IconFinder::~IconFinder() = default;

std::optional<std::filesystem::path> IconFinder::Find(std::string_view iconName, int size) {
    return FindIconFile(iconName, size, settings_.theme, store_->bases(), *store_);
}

} // namespace lunavel
