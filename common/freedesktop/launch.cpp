// SPDX-License-Identifier: GPL-3.0-or-later
// Launching applications the freedesktop way: desktop entries and executable files.
#include "desktop_entry.h"
#include "file_io.h"
#include "launch_plan.h"
#include "process_spawn.h"
#include "scopes.h"
#include "system_services.h"
#include "terminal.h"
#include "text.h"
#include "text_language.h"
#include "window_hiding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace lunavel {
namespace {

bool IsExecutableFile(const std::filesystem::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(file.c_str(), X_OK) == 0;
}

LaunchError Error(LaunchError::Kind kind, const std::filesystem::path& item,
                  std::string detail = {}, std::string reason = {}) {
    return {kind, item.string(), std::move(detail), std::move(reason)};
}

// A path with a slash that is not absolute would name another file in every working folder.
bool IsRelativePath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find('/') != std::string_view::npos;
}

// Why the item cannot be used at all, or nothing when a file is there to look at.
std::optional<LaunchError> CheckItemFile(const std::filesystem::path& item) {
    if (item.empty()) {
        return Error(LaunchError::Kind::EmptyPath, item);
    }
    if (item.is_relative()) {
        return Error(LaunchError::Kind::RelativePath, item);
    }
    struct stat info {};
    if (::stat(item.c_str(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return Error(missing ? LaunchError::Kind::NotFound : LaunchError::Kind::Unreadable, item,
                     missing ? std::string{} : ErrnoText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Error(LaunchError::Kind::NotApplication, item,
                     S_ISDIR(info.st_mode) ? Localized({"it is a folder", "c'est un dossier"})
                                           : Localized({"it is not a regular file",
                                                        "ce n'est pas un fichier ordinaire"}));
    }
    return std::nullopt;
}

// Why the entry is no application that can start, or nothing when it is one.
std::optional<LaunchError> CheckApplicationEntry(const std::filesystem::path& item,
                                                 const DesktopEntry& entry) {
    if (!entry.hasGroup()) {
        return Error(
            LaunchError::Kind::NotApplication, item,
            Localized({"it has no [Desktop Entry] group", "il n'a pas de groupe [Desktop Entry]"}));
    }
    if (entry.string("Type") != "Application") {
        return Error(LaunchError::Kind::NotApplication, item,
                     Localized({"its Type is not Application", "son Type n'est pas Application"}));
    }
    if (entry.string("Exec").empty()) {
        return Error(LaunchError::Kind::NotApplication, item,
                     Localized({"it has no Exec line", "il n'a pas de ligne Exec"}));
    }
    const auto tryExec = entry.string("TryExec");
    if (IsRelativePath(tryExec)) {
        return Error(LaunchError::Kind::RelativePath, item, tryExec);
    }
    if (!tryExec.empty() && !FindProgram(tryExec)) {
        return Error(LaunchError::Kind::ProgramNotFound, item, tryExec);
    }
    return std::nullopt;
}

// Why the entry's Path cannot be the program's working folder, or nothing when it can.
std::optional<LaunchError> CheckWorkingFolder(const std::filesystem::path& item,
                                              const std::string& folder) {
    if (folder.front() != '/') {
        return Error(LaunchError::Kind::RelativePath, item, folder);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return Error(LaunchError::Kind::WorkingFolder, item, folder,
                     missing ? std::string{} : ErrnoText(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return Error(LaunchError::Kind::WorkingFolder, item, folder,
                     Localized({"it is not a folder", "ce n'est pas un dossier"}));
    }
    if (::access(folder.c_str(), X_OK) != 0) {
        return Error(LaunchError::Kind::WorkingFolder, item, folder, ErrnoText(errno));
    }
    return std::nullopt;
}

// Terminal=true: the person's terminal runs the entry's command, given as words, never as a line.
PlannedLaunch InTerminal(const std::filesystem::path& item, LaunchPlan plan) {
    const auto terminal = FindTerminal();
    if (!terminal) {
        return {{}, Error(LaunchError::Kind::NoTerminal, item)};
    }
    auto argv = TerminalWords(*terminal);
    argv.insert(argv.end(), plan.argv.begin(), plan.argv.end());
    return {{*terminal,
             std::move(argv),
             std::move(plan.workingFolder),
             {},
             std::move(plan.windowClass)},
            std::nullopt};
}

} // namespace

PlannedLaunch PlanDesktopEntry(const std::filesystem::path& item, const DesktopEntry& entry) {
    if (auto unusable = CheckApplicationEntry(item, entry)) {
        return {{}, unusable};
    }
    const auto split = SplitExecLine(entry.string("Exec"));
    if (!split.error.empty()) {
        return {{}, Error(LaunchError::Kind::InvalidExec, item, split.error)};
    }
    auto command =
        ExpandFieldCodes(split.words, {entry.string("Name"), entry.string("Icon"), item.string()});
    if (!command.error.empty()) {
        return {{}, Error(LaunchError::Kind::InvalidExec, item, command.error)};
    }
    const auto folder = entry.string("Path");
    if (!folder.empty()) {
        if (auto unusable = CheckWorkingFolder(item, folder)) {
            return {{}, unusable};
        }
    }
    // A relative program path counts from the working folder, where the program will start;
    // without one it would count from wherever the launcher runs.
    const auto& name = command.argv.front();
    if (IsRelativePath(name) && folder.empty()) {
        return {{}, Error(LaunchError::Kind::RelativePath, item, name)};
    }
    const auto program =
        FindProgram(IsRelativePath(name) ? (std::filesystem::path(folder) / name).string() : name);
    if (!program) {
        return {{}, Error(LaunchError::Kind::ProgramNotFound, item, command.argv.front())};
    }
    LaunchPlan plan{*program, std::move(command.argv), folder, {}, entry.string("StartupWMClass")};
    if (entry.boolean("Terminal", false)) {
        return InTerminal(item, std::move(plan));
    }
    return {std::move(plan), std::nullopt};
}

namespace {

PlannedLaunch PlanDesktopEntryFile(const std::filesystem::path& item) {
    const auto contents = ReadWholeFile(item, kMaxDesktopEntryBytes);
    if (contents.kind != FileContents::Kind::Ok) {
        return {{}, Error(LaunchError::Kind::Unreadable, item, contents.error)};
    }
    return PlanDesktopEntry(item, DesktopEntry::Parse(contents.text));
}

PlannedLaunch PlanExecutable(const std::filesystem::path& item) {
    if (::access(item.c_str(), X_OK) != 0) {
        return {{}, Error(LaunchError::Kind::NotExecutable, item)};
    }
    return {{item, {item.string()}, {}, {}, {}}, std::nullopt};
}

// The caller's environment with the plan's variables set over it.
std::vector<char*> EnvironmentOf(const LaunchPlan& plan) {
    if (plan.environment.empty()) {
        return {};
    }
    const auto setByPlan = [&plan](std::string_view entry) {
        const auto name = entry.substr(0, entry.find('=') + 1);
        return std::ranges::any_of(
            plan.environment, [&name](const std::string& set) { return set.starts_with(name); });
    };
    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (!setByPlan(*entry)) {
            environment.push_back(*entry);
        }
    }
    for (const auto& set : plan.environment) {
        environment.push_back(const_cast<char*>(set.c_str()));
    }
    environment.push_back(nullptr);
    return environment;
}

// Standard input from /dev/null; the plan's working folder.
void PrepareLaunch(SpawnFileActions& actions, const std::filesystem::path& workingFolder) {
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!workingFolder.empty()) {
        ::posix_spawn_file_actions_addchdir_np(actions.get(), workingFolder.c_str());
    }
}

} // namespace

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    // Absolute, so that a working folder set for the launch cannot change what runs.
    std::error_code ignored;
    if (name.find('/') != std::string::npos) {
        return IsExecutableFile(name)
                   ? std::optional<std::filesystem::path>(std::filesystem::absolute(name, ignored))
                   : std::nullopt;
    }
    const char* pathVariable = std::getenv("PATH");
    for (const auto folder :
         SplitOn(pathVariable != nullptr ? pathVariable : "/usr/local/bin:/usr/bin:/bin", ':')) {
        // An empty entry means the current folder, as for execvp.
        const auto candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        if (IsExecutableFile(candidate)) {
            return std::filesystem::absolute(candidate, ignored);
        }
    }
    return std::nullopt;
}

PlannedLaunch PlanLaunch(const std::filesystem::path& item) {
    if (auto unusable = CheckItemFile(item)) {
        return {{}, unusable};
    }
    return IsDesktopEntryPath(item) ? PlanDesktopEntryFile(item) : PlanExecutable(item);
}

LaunchResult StartPlannedLaunch(const LaunchPlan& plan, const std::string& item) {
    auto argv = ExecArguments(plan.argv);
    auto environment = EnvironmentOf(plan);
    const DetachedSpawnAttributes attributes;
    SpawnFileActions actions;
    PrepareLaunch(actions, plan.workingFolder);
    pid_t pid = -1;
    const int error =
        SpawnWhenProcessesAllow(pid, plan.program.c_str(), actions.get(), attributes.get(),
                                argv.data(), environment.empty() ? environ : environment.data());
    if (error != 0) {
        return {-1, Error(LaunchError::Kind::ExecFailed, item, plan.program.string(),
                          ErrnoText(error))};
    }
    return {pid, std::nullopt};
}

LaunchBatch::LaunchBatch() : scopes_(std::make_unique<ProgramScopes>()) {}

LaunchBatch::~LaunchBatch() = default;

void LaunchBatch::UseWindowHider(const std::filesystem::path& program) {
    hider_ = std::make_unique<WindowHider>(program);
}

LaunchResult LaunchBatch::Start(const LaunchPlan& plan, const std::filesystem::path& item,
                                const std::string& name, LaunchMode mode) {
    auto launched = StartPlannedLaunch(plan, item.string());
    if (!launched) {
        return launched;
    }
    if (mode == LaunchMode::Hidden && hider_) {
        hider_->hideWindowsOf({launched.pid, plan.windowClass,
                               IsDesktopEntryPath(item) ? item.stem().string() : std::string(),
                               plan.program.filename().string()});
    }
    scopes_->Place(launched.pid, item, name);
    return launched;
}

Status LaunchBatch::Finish() {
    auto placed = scopes_->Finish(std::chrono::seconds(1));
    if (!placed) {
        // For the journal, which keeps a session's standard error; no person is asked to act.
        std::fprintf(stderr, "%s: programs left in this unit, not in scopes of their own: %s\n",
                     program_invocation_short_name, EscapeControls(placed.error()).c_str());
    }
    return placed;
}

LaunchResult LaunchApplication(const std::filesystem::path& item, LaunchMode mode,
                               const std::filesystem::path& windowHider) {
    auto planned = PlanLaunch(item);
    if (planned.error) {
        return {-1, planned.error};
    }
    LaunchBatch batch;
    if (!windowHider.empty()) {
        batch.UseWindowHider(windowHider);
    }
    auto launched = batch.Start(planned.plan, item, ApplicationDisplayName(item), mode);
    if (launched) {
        batch.Finish();
    }
    return launched;
}

bool IsApplication(const std::filesystem::path& item) {
    return !PlanLaunch(item).error;
}

std::string ErrorDescription(const LaunchError& error) {
    const auto item = "\"" + error.path + "\"";
    const auto say = [&](const LocalizedText& text) {
        return Localized(text, {item, error.detail, error.reason});
    };
    switch (error.kind) {
    case LaunchError::Kind::EmptyPath:
        return say({"The item has no path; add the application again.",
                    "L'élément n'a pas de chemin ; ajoutez de nouveau l'application."});
    case LaunchError::Kind::NotFound:
        return say({"%1 does not exist; it may have been moved or uninstalled.",
                    "%1 n'existe pas ; il a peut-être été déplacé ou désinstallé."});
    case LaunchError::Kind::Unreadable:
        return say({"%1 cannot be read: %2.", "%1 ne peut pas être lu : %2."});
    case LaunchError::Kind::NotApplication:
        return say({"%1 is not an application: %2.", "%1 n'est pas une application : %2."});
    case LaunchError::Kind::NotExecutable:
        return say({"%1 is not executable: it lacks the permission to run.",
                    "%1 n'est pas exécutable : il n'a pas la permission de s'exécuter."});
    case LaunchError::Kind::InvalidExec:
        return say({"%1 has an invalid Exec line: %2.", "%1 a une ligne Exec invalide : %2."});
    case LaunchError::Kind::ProgramNotFound:
        return say({"%1 needs the program \"%2\", which is not installed.",
                    "%1 a besoin du programme \"%2\", qui n'est pas installé."});
    case LaunchError::Kind::WorkingFolder:
        return error.reason.empty()
                   ? say({"%1 starts in the folder \"%2\", which does not exist.",
                          "%1 démarre dans le dossier \"%2\", qui n'existe pas."})
                   : say({"%1 starts in the folder \"%2\", which cannot be used: %3.",
                          "%1 démarre dans le dossier \"%2\", qui est inutilisable : %3."});
    case LaunchError::Kind::RelativePath:
        return error.detail.empty()
                   ? say({"%1 is not an absolute path; add the application again.",
                          "%1 n'est pas un chemin absolu ; ajoutez de nouveau l'application."})
                   : say({"%1 names \"%2\", which is not an absolute path; only absolute paths "
                          "are used.",
                          "%1 désigne \"%2\", qui n'est pas un chemin absolu ; seuls les chemins "
                          "absolus sont utilisés."});
    case LaunchError::Kind::ExecFailed:
        return say({"%1 could not be started: %2: %3.", "%1 n'a pas pu être démarré : %2 : %3."});
    case LaunchError::Kind::NoTerminal:
        return say({"%1 runs in a terminal, and no terminal program was found: name one in the "
                    "TERMINAL variable, or install one such as xterm.",
                    "%1 s'exécute dans un terminal, et aucun programme de terminal n'a été "
                    "trouvé : indiquez-en un dans la variable TERMINAL, ou installez-en un, comme "
                    "xterm."});
    case LaunchError::Kind::IsLauncher:
        return say(
            {"%1 is Lunavel's own launcher; it is not started again.",
             "%1 est le lanceur de Lunavel lui-même ; il n'est pas lancé une seconde fois."});
    }
    return say({"%1 could not be opened.", "%1 n'a pas pu être ouvert."});
}

} // namespace lunavel
