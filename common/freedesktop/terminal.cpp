// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal.h"

#include "system_services.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace lunavel {
namespace {

struct KnownTerminal {
    std::string_view name;
    std::string_view option; // empty: the command follows the terminal's name
};

// Tried in this order when neither TERMINAL nor x-terminal-emulator names one.
constexpr KnownTerminal kCommonTerminals[] = {
    {"xdg-terminal-exec", ""}, {"kgx", "-e"},   {"gnome-terminal", "--"}, {"mate-terminal", "-x"},
    {"xfce4-terminal", "-x"},  {"tilix", "-e"}, {"konsole", "-e"},        {"nxterm", "-e"},
    {"color-xterm", "-e"},     {"rxvt", "-e"},  {"dtterm", "-e"},         {"xterm", "-e"},
};

// Terminals that a person may name in TERMINAL and that do not take `-e`.
constexpr KnownTerminal kOtherTerminals[] = {
    {"foot", ""},
    {"kitty", ""},
    {"terminator", "-x"},
};

template <std::size_t N>
const KnownTerminal* Named(const KnownTerminal (&terminals)[N], std::string_view name) {
    const auto* found = std::ranges::find(terminals, name, &KnownTerminal::name);
    return found != std::end(terminals) ? found : nullptr;
}

// x-terminal-emulator and every terminal not listed take `-e`, as Debian asks of the former.
std::string_view CommandOption(std::string_view name) {
    if (const auto* known = Named(kCommonTerminals, name)) {
        return known->option;
    }
    if (const auto* known = Named(kOtherTerminals, name)) {
        return known->option;
    }
    return "-e";
}

// A relative path in TERMINAL would name another program in every working folder.
std::optional<std::filesystem::path> ChosenTerminal() {
    const char* chosen = std::getenv("TERMINAL");
    if (chosen == nullptr || *chosen == '\0') {
        return std::nullopt;
    }
    const std::string_view name = chosen;
    if (name.front() != '/' && name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    return FindProgram(std::string(name));
}

} // namespace

std::optional<std::filesystem::path> FindTerminal() {
    if (auto chosen = ChosenTerminal()) {
        return chosen;
    }
    if (auto debian = FindProgram("x-terminal-emulator")) {
        return debian;
    }
    for (const auto& terminal : kCommonTerminals) {
        if (auto found = FindProgram(std::string(terminal.name))) {
            return found;
        }
    }
    return std::nullopt;
}

std::vector<std::string> TerminalWords(const std::filesystem::path& terminal) {
    std::vector<std::string> words{terminal.string()};
    if (const auto option = CommandOption(terminal.filename().string()); !option.empty()) {
        words.emplace_back(option);
    }
    return words;
}

} // namespace lunavel
