// SPDX-License-Identifier: GPL-3.0-or-later
#include "xdg_dirs.h"

#include "text.h"

#include <cstdlib>
#include <string_view>

namespace lunavel {
namespace {

// Reads the base directories from the environment at each call and caches nothing: single folders
// go through FromEnvOrHome, lists through ListFromEnv, and both pass over values that do not start
// with a slash.
std::optional<std::filesystem::path> AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

// An unset, empty or relative variable gives the folder under HOME, so HOME=/home/u yields
// /home/u/.config for ConfigHome; without a usable HOME the result is empty.
std::optional<std::filesystem::path> FromEnvOrHome(const char* name, const char* underHome) {
    if (auto dir = AbsoluteFromEnv(name)) {
        return dir;
    }
    if (auto home = HomeDir()) {
        return *home / underHome;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> ListFromEnv(const char* name, std::string_view fallback) {
    const char* value = std::getenv(name);
    std::vector<std::filesystem::path> dirs;
    // The fallback replaces only an unset or empty variable: "rel:/opt/share" gives just
    // /opt/share, and "rel" alone gives an empty list, not the fallback.
    for (const auto entry :
         SplitOn((value != nullptr && value[0] != '\0') ? value : fallback, ':')) {
        // The empty test comes first because front() on an empty entry, as between the colons of
        // "/a::/b", is undefined.
        if (!entry.empty() && entry.front() == '/') {
            dirs.emplace_back(entry);
        }
    }
    return dirs;
}

} // namespace

std::optional<std::filesystem::path> HomeDir() {
    return AbsoluteFromEnv("HOME");
}

std::optional<std::filesystem::path> ConfigHome() {
    return FromEnvOrHome("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> DataHome() {
    return FromEnvOrHome("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> StateHome() {
    return FromEnvOrHome("XDG_STATE_HOME", ".local/state");
}

std::vector<std::filesystem::path> ConfigDirs() {
    return ListFromEnv("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::vector<std::filesystem::path> DataDirs() {
    return ListFromEnv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

} // namespace lunavel
