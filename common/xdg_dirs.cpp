/*
 * Finds the user's and the system's configuration and data folders from the environment, with
 * fixed defaults. Single folders come out as an optional path, search lists as a vector in their
 * written order. Nothing is cached, so each call reads the environment again.
 */
#include "xdg_dirs.h"

#include <cstdlib>
#include <string_view>

namespace lunavel {
namespace {

std::optional<std::filesystem::path> AbsoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails here too, as its first character is the terminating NUL. A relative
    // path counts as unset.
    if (value == nullptr || value[0] != '/') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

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
    // The fallback stands in only for an unset or empty variable: one that holds only relative
    // entries gives an empty list.
    std::string_view list = (value != nullptr && value[0] != '\0') ? value : fallback;
    std::vector<std::filesystem::path> dirs;
    while (!list.empty()) {
        const auto colon = list.find(':');
        const auto entry = list.substr(0, colon);
        if (!entry.empty() && entry.front() == '/') {
            dirs.emplace_back(entry);
        }
        // The last entry has no colon, so the list is emptied to end the loop. "/a::b:/c" gives /a
        // and /c.
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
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

std::vector<std::filesystem::path> ConfigDirs() {
    return ListFromEnv("XDG_CONFIG_DIRS", "/etc/xdg");
}

std::vector<std::filesystem::path> DataDirs() {
    return ListFromEnv("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
}

} // namespace lunavel
