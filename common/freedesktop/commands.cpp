// SPDX-License-Identifier: GPL-3.0-or-later
// Commands that a person writes for the list, kept as desktop entries of Lunavel's own, so that
// they launch as any application does.
#include "command_entry.h"
#include "desktop_entry.h"
#include "file_io.h"
#include "system_services.h"
#include "text_language.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

namespace lunavel {
namespace {

std::optional<std::filesystem::path> CommandsFolder() {
    const auto dataHome = DataHome();
    return dataHome ? std::optional(*dataHome / "lunavel" / "commands") : std::nullopt;
}

Error<> CannotSave(const std::filesystem::path& where, const std::string& reason) {
    return Failure(Localized({"The command cannot be kept in \"%1\": %2.",
                              "La commande ne peut pas être gardée dans \"%1\" : %2."},
                             {where.string(), reason}));
}

// A new empty file of a name no other file has, made with O_EXCL: its name comes from the system,
// never from what the person typed.
Result<std::filesystem::path> ReserveEntry(const std::filesystem::path& folder) {
    constexpr std::string_view kSuffix = ".desktop";
    std::string name = (folder / "command-XXXXXX").string().append(kSuffix);
    const UniqueFd reserved(::mkostemps(name.data(), static_cast<int>(kSuffix.size()), O_CLOEXEC));
    if (!reserved.valid()) {
        return CannotSave(folder, ErrnoText(errno));
    }
    return std::filesystem::path(name);
}

} // namespace

std::string CommandEntryText(std::string_view name, const std::vector<std::string>& words) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           EscapeDesktopString(name) + "\nExec=" + EscapeDesktopString(JoinExecWords(words)) + "\n";
}

Result<std::vector<std::string>, CommandLineFault> ReadCommandLine(std::string_view line) {
    using Refusal = Error<CommandLineFault>;
    auto words = SplitExecLine(line);
    // The splitter refuses a line only when it holds no word or leaves a quote open.
    if (!words) {
        return Refusal{line.find('"') == std::string_view::npos ? CommandLineFault::Empty
                                                                : CommandLineFault::UnclosedQuote,
                       {}};
    }
    const std::string& program = words->front();
    if (program.empty()) {
        return Refusal{CommandLineFault::Empty, {}};
    }
    // A path that is not absolute would name another program in each working folder.
    if (program.find('/') != std::string::npos && program.front() != '/') {
        return Refusal{CommandLineFault::RelativeProgram, program};
    }
    if (!FindProgram(program)) {
        return Refusal{CommandLineFault::ProgramNotFound, program};
    }
    return std::move(words).value();
}

Result<std::filesystem::path> SaveCommand(std::string_view name,
                                          const std::vector<std::string>& words) {
    const auto folder = CommandsFolder();
    if (!folder) {
        return Failure(Localized({"There is no folder to keep the command in: neither "
                                  "XDG_DATA_HOME nor HOME is set.",
                                  "Il n'y a aucun dossier où garder la commande : ni "
                                  "XDG_DATA_HOME ni HOME n'est défini."}));
    }
    // The list could not name the entry: better said now than after a save that fails.
    if (FindPathFault((*folder / "command.desktop").string()) != PathFault::None) {
        return CannotSave(*folder, Localized({"Lunavel's list cannot hold that path",
                                              "la liste de Lunavel ne peut pas contenir ce "
                                              "chemin"}));
    }
    if (const Status made = CreatePrivateFolders(*folder); !made) {
        return made.error();
    }
    auto reserved = ReserveEntry(*folder);
    if (!reserved) {
        return reserved;
    }
    if (const Status written = ReplaceFileAtomically(*reserved, CommandEntryText(name, words),
                                                     Flush::ToDisk, Links::Replace);
        !written) {
        std::error_code ignored;
        std::filesystem::remove(*reserved, ignored);
        return written.error();
    }
    return reserved;
}

bool IsCommandItem(const std::filesystem::path& item) {
    // Normalising only drops parts of a path, so one without the folder's name is not in it: a
    // long list's rows are told apart without working out the folder for each.
    if (item.native().find("commands") == std::string::npos) {
        return false;
    }
    const auto folder = CommandsFolder();
    return folder && IsDesktopEntryPath(item) &&
           item.lexically_normal().parent_path() == folder->lexically_normal();
}

Result<std::vector<std::string>> CommandWords(const std::filesystem::path& item) {
    auto entry = LoadDesktopEntry(item);
    if (!entry) {
        return Failure(entry.error().detail);
    }
    auto words = SplitExecLine(entry->string("Exec"));
    return words ? ExpandFieldCodes(*words, {}) : words;
}

std::string CommandLineText(const std::vector<std::string>& words) {
    std::string line;
    for (const auto& word : words) {
        if (!line.empty()) {
            line += ' ';
        }
        const bool plain = !word.empty() && std::ranges::all_of(word, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   std::string_view("/._+=:,@%-").find(c) != std::string_view::npos;
        });
        if (plain) {
            line += word;
            continue;
        }
        line += '"';
        for (const char c : word) {
            if (std::string_view("\"`$\\").find(c) != std::string_view::npos) {
                line += '\\';
            }
            line += c;
        }
        line += '"';
    }
    return line;
}

} // namespace lunavel
