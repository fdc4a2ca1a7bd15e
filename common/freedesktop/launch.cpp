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
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns an item's path into a running program in two stages. Planning checks the item, reads a
// desktop entry or takes an executable as it is, and yields a LaunchPlan with the program, its
// words and its working folder, or a refusal that already carries its text for the person.
// Starting spawns that plan, and LaunchBatch then hands the new pid to the window hider, if one
// was set, and to the scopes. Planning starts nothing, so menus and icons can use it as a test. A
// batch takes its hider before Start, and Finish after the last Start.
extern char** environ;

namespace lunavel {
namespace {

bool IsExecutableFile(const std::filesystem::path& file) {
    struct stat info {};
    // access alone would accept a folder, where X_OK means permission to enter it, hence the test
    // for a regular file. stat follows links, so a link to a program counts.
    return ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(file.c_str(), X_OK) == 0;
}

// Why the item cannot be used at all, or success when a file is there to look at.
Result<void, LaunchFault> CheckItemFile(const std::filesystem::path& item) {
    // Comes before the relative test, since an empty path is also relative and would get the wrong
    // text.
    if (item.empty()) {
        return LaunchRefusal(LaunchFault::EmptyPath, item);
    }
    if (item.is_relative()) {
        return LaunchRefusal(LaunchFault::RelativePath, item);
    }
    struct stat info {};
    if (::stat(item.c_str(), &info) != 0) {
        // ENOTDIR means that a part of the path is a file, as in "/etc/passwd/x", so nothing can
        // exist there. A dangling link also ends here, with ENOENT. Other errors, such as a folder
        // that may not be searched, leave open whether the item exists and are reported as
        // Unreadable with the system's reason.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return LaunchRefusal(missing ? LaunchFault::NotFound : LaunchFault::Unreadable, item,
                             missing ? std::string{} : ErrnoText(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return LaunchRefusal(
            LaunchFault::NotApplication, item,
            S_ISDIR(info.st_mode)
                ? Localized({"it is a folder", "c'est un dossier"})
                : Localized({"it is not a regular file", "ce n'est pas un fichier ordinaire"}));
    }
    return {};
}

// Why the entry is no application that can start, or success when it is one.
Result<void, LaunchFault> CheckApplicationEntry(const std::filesystem::path& item,
                                                const DesktopEntry& entry) {
    // ProgramInstalled is passed in as the test for programs, so TryExec is looked up by the same
    // rules as the program of the Exec line. ProgramMissing leaves the switch for the refusal
    // below it.
    switch (RunnableEntryFault(entry, ProgramInstalled)) {
    case EntryFault::None:
        return {};
    case EntryFault::NoGroup:
        return LaunchRefusal(
            LaunchFault::NotApplication, item,
            Localized({"it has no [Desktop Entry] group", "il n'a pas de groupe [Desktop Entry]"}));
    case EntryFault::NotApplication:
        return LaunchRefusal(
            LaunchFault::NotApplication, item,
            Localized({"its Type is not Application", "son Type n'est pas Application"}));
    case EntryFault::NoExec:
        return LaunchRefusal(LaunchFault::NotApplication, item,
                             Localized({"it has no Exec line", "il n'a pas de ligne Exec"}));
    case EntryFault::RelativeTryExec:
        return LaunchRefusal(LaunchFault::RelativePath, item, entry.string("TryExec"));
    case EntryFault::ProgramMissing:
        break;
    }
    return LaunchRefusal(LaunchFault::ProgramNotFound, item, entry.string("TryExec"));
}

// Why the entry's Path cannot be the program's working folder, or success when it can.
Result<void, LaunchFault> CheckWorkingFolder(const std::filesystem::path& item,
                                             const std::string& folder) {
    // front() needs a folder that is not empty; PlanDesktopEntry calls this only for an entry that
    // has a Path.
    if (folder.front() != '/') {
        return LaunchRefusal(LaunchFault::RelativePath, item, folder);
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        // An empty reason is what makes RefusalText say that the folder does not exist; with a
        // reason it says that the folder cannot be used.
        return LaunchRefusal(LaunchFault::WorkingFolder, item, folder,
                             missing ? std::string{} : ErrnoText(errno));
    }
    if (!S_ISDIR(info.st_mode)) {
        return LaunchRefusal(LaunchFault::WorkingFolder, item, folder,
                             Localized({"it is not a folder", "ce n'est pas un dossier"}));
    }
    // On a folder, X_OK is the permission to enter it. Without it the child's change of folder
    // would fail, and the person would get a less precise ExecFailed.
    if (::access(folder.c_str(), X_OK) != 0) {
        return LaunchRefusal(LaunchFault::WorkingFolder, item, folder, ErrnoText(errno));
    }
    return {};
}

// Terminal=true: the person's terminal runs the entry's command, given as words, never as a line.
PlannedLaunch InTerminal(const std::filesystem::path& item, LaunchPlan plan) {
    const auto terminal = FindTerminal();
    if (!terminal) {
        return LaunchRefusal(LaunchFault::NoTerminal, item);
    }
    auto argv = TerminalWords(*terminal);
    // The entry's words follow the terminal's own, each still a separate argument. If the
    // terminal's words were {"xterm", "-e"}, the command {"vi", "my file"} would give {"xterm",
    // "-e", "vi", "my file"}, with no shell quoting needed.
    argv.insert(argv.end(), plan.argv.begin(), plan.argv.end());
    return LaunchPlan{
        *terminal, std::move(argv), std::move(plan.workingFolder), {}, std::move(plan.windowClass)};
}

} // namespace

// Goes from the cheapest checks to a full plan and returns the first refusal met. It looks at the
// file system but starts nothing, which lets the menu list and the item icons call it with an
// entry they have already loaded.
PlannedLaunch PlanDesktopEntry(const std::filesystem::path& item, const DesktopEntry& entry) {
    if (auto usable = CheckApplicationEntry(item, entry); !usable) {
        return usable.error();
    }
    const auto split = SplitExecLine(entry.string("Exec"));
    if (!split) {
        return LaunchRefusal(LaunchFault::InvalidExec, item, split.error().detail);
    }
    // The values offered to the field codes are the entry's name, its icon and its own path.
    // Expansion works on words already split, so a name with blanks cannot break into several
    // arguments.
    auto argv =
        ExpandFieldCodes(*split, {entry.string("Name"), entry.string("Icon"), item.string()});
    if (!argv) {
        return LaunchRefusal(LaunchFault::InvalidExec, item, argv.error().detail);
    }
    const auto folder = entry.string("Path");
    if (!folder.empty()) {
        if (auto usable = CheckWorkingFolder(item, folder); !usable) {
            return usable.error();
        }
    }
    // A relative program path counts from the working folder, where the program will start;
    // without one it would count from wherever the launcher runs.
    const auto& name = argv->front();
    if (IsRelativePath(name) && folder.empty()) {
        return LaunchRefusal(LaunchFault::RelativePath, item, name);
    }
    // With the Path "/opt/app" and the program "bin/run", the file looked for is
    // "/opt/app/bin/run". Other names go to FindProgram unchanged, which searches PATH for those
    // without a '/'.
    const auto program =
        FindProgram(IsRelativePath(name) ? (std::filesystem::path(folder) / name).string() : name);
    if (!program) {
        return LaunchRefusal(LaunchFault::ProgramNotFound, item, name);
    }
    // `name` refers into argv, so argv may be moved from only here, after the last use of `name`.
    LaunchPlan plan{*program, std::move(argv).value(), folder, {}, entry.string("StartupWMClass")};
    // Wrapped last, once the entry's own program has been found: a missing program is then refused
    // by name instead of opening a terminal that can run nothing.
    if (entry.boolean("Terminal", false)) {
        return InTerminal(item, std::move(plan));
    }
    return plan;
}

namespace {

PlannedLaunch PlanDesktopEntryFile(const std::filesystem::path& item) {
    const auto loaded = LoadDesktopEntry(item);
    if (!loaded) {
        // Any failure to load becomes Unreadable, even that of a file deleted since CheckItemFile
        // saw it.
        return LaunchRefusal(LaunchFault::Unreadable, item, loaded.error().detail);
    }
    return PlanDesktopEntry(item, *loaded);
}

PlannedLaunch PlanExecutable(const std::filesystem::path& item) {
    if (::access(item.c_str(), X_OK) != 0) {
        return LaunchRefusal(LaunchFault::NotExecutable, item);
    }
    // The path serves both as the program and as its first argument. No working folder is set, so
    // the program starts in the caller's.
    return LaunchPlan{item, {item.string()}, {}, {}, {}};
}

// The caller's environment with the plan's variables set over it.
std::vector<char*> EnvironmentOf(const LaunchPlan& plan) {
    // An empty vector, without even the closing null, tells StartPlannedLaunch to pass on
    // `environ` itself.
    if (plan.environment.empty()) {
        return {};
    }
    const auto setByPlan = [&plan](std::string_view entry) {
        // Keeps the '=' in the name, so that a plan's "LANGUAGE=fr" does not push out the caller's
        // "LANG=C": "LANG=" is no prefix of it.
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
        // Borrows the plan's strings, as the loop above borrows those of `environ`; both must stay
        // unchanged until the spawn is done. The cast only suits the char* that posix_spawn
        // expects, which does not write to them.
        environment.push_back(const_cast<char*>(set.c_str()));
    }
    environment.push_back(nullptr);
    return environment;
}

// Standard input from /dev/null; the plan's working folder.
void PrepareLaunch(SpawnFileActions& actions, const std::filesystem::path& workingFolder) {
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The change of folder happens in the child, so the launcher's own folder stays as it is. An
    // empty folder leaves the child in the caller's.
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
    // A name with a '/' is a path and is never searched for in PATH; a relative one counts from
    // the current folder of this process.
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
        // The first folder that has an executable file of that name wins. A folder or a file
        // without the permission to run is passed over and the search goes on.
        if (IsExecutableFile(candidate)) {
            return std::filesystem::absolute(candidate, ignored);
        }
    }
    return std::nullopt;
}

bool ProgramInstalled(const std::string& program) {
    return FindProgram(program).has_value();
}

// CheckItemFile comes first, so both planners get an absolute path to a regular file. A desktop
// entry is judged by its content and needs no permission to run; any other file does.
PlannedLaunch PlanLaunch(const std::filesystem::path& item) {
    if (auto usable = CheckItemFile(item); !usable) {
        return usable.error();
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
    // The error comes back as the return value, in the manner of posix_spawn, so it is this number
    // and not errno that is turned into text.
    const int error =
        SpawnWhenProcessesAllow(pid, plan.program.c_str(), actions.get(), attributes.get(),
                                argv.data(), environment.empty() ? environ : environment.data());
    if (error != 0) {
        return LaunchRefusal(LaunchFault::ExecFailed, item, plan.program.string(),
                             ErrnoText(error));
    }
    return pid;
}

LaunchBatch::LaunchBatch() : scopes_(std::make_unique<ProgramScopes>()) {}

// Defined here, where ProgramScopes and WindowHider are complete types, as unique_ptr needs in
// order to delete them.
LaunchBatch::~LaunchBatch() = default;

// Applies to later calls of Start: a program started before it is not watched. A second call
// replaces the first hider.
void LaunchBatch::UseWindowHider(const std::filesystem::path& program) {
    hider_ = std::make_unique<WindowHider>(program);
}

LaunchResult LaunchBatch::Start(const LaunchPlan& plan, const std::filesystem::path& item,
                                const std::string& name, LaunchMode mode, NextLaunch next) {
    const bool hide = mode == LaunchMode::Hidden;
    const bool report = next == NextLaunch::AfterFirstWindow;
    if ((hide || report) && hider_) {
        hider_->startBefore();
    }
    auto launched = StartPlannedLaunch(plan, item.string());
    if (!launched) {
        return launched;
    }
    const bool watched =
        (hide || report) && hider_ &&
        hider_->watch({*launched, plan.windowClass,
                       IsDesktopEntryPath(item) ? item.stem().string() : std::string(),
                       plan.program.filename().string(), hide, report});
    scopes_->Place(*launched, item, name);
    if (watched && report) {
        hider_->awaitFirstWindow(*launched, WindowHider::Clock::now() + kFirstWindowWait);
    }
    return launched;
}

Status LaunchBatch::Finish() {
    auto placed = scopes_->Finish(std::chrono::seconds(1));
    if (!placed) {
        // For the journal, which keeps a session's standard error; no person is asked to act. In
        // one write, as the programs started write there too.
        WriteAll(STDERR_FILENO, std::string(program_invocation_short_name) +
                                    ": programs left in this unit, not in scopes of their own: " +
                                    EscapeControls(placed.error().detail) + "\n");
    }
    return placed;
}

LaunchResult LaunchApplication(const std::filesystem::path& item, LaunchMode mode,
                               const std::filesystem::path& windowHider) {
    auto planned = PlanLaunch(item);
    if (!planned) {
        return planned.error();
    }
    LaunchBatch batch;
    if (!windowHider.empty()) {
        batch.UseWindowHider(windowHider);
    }
    auto launched = batch.Start(*planned, item, ApplicationDisplayName(item), mode);
    if (launched) {
        // The status is dropped on purpose: a program left out of its scope is running all the
        // same, so the launch still counts as a success.
        batch.Finish();
    }
    return launched;
}

// True only when a launch could be planned right now, so an entry with a missing program, a bad
// working folder or no terminal to run in also gives false.
bool IsApplication(const std::filesystem::path& item) {
    return PlanLaunch(item).ok();
}

namespace {

// In the texts %1 is the quoted item, %2 the detail and %3 the reason. What the detail holds
// depends on the fault: a program, a folder or an explanation, so each refusal must pass what its
// text expects.
std::string RefusalText(LaunchFault fault, const std::filesystem::path& path,
                        const std::string& detail, const std::string& reason) {
    const auto item = "\"" + path.string() + "\"";
    const auto say = [&](const LocalizedText& text) {
        return Localized(text, {item, detail, reason});
    };
    switch (fault) {
    case LaunchFault::EmptyPath:
        return say({"The item has no path; add the application again.",
                    "L'élément n'a pas de chemin ; ajoutez de nouveau l'application."});
    case LaunchFault::NotFound:
        return say({"%1 does not exist; it may have been moved or uninstalled.",
                    "%1 n'existe pas ; il a peut-être été déplacé ou désinstallé."});
    case LaunchFault::Unreadable:
        return say({"%1 cannot be read: %2.", "%1 ne peut pas être lu : %2."});
    case LaunchFault::NotApplication:
        return say({"%1 is not an application: %2.", "%1 n'est pas une application : %2."});
    case LaunchFault::NotExecutable:
        return say({"%1 is not executable: it lacks the permission to run.",
                    "%1 n'est pas exécutable : il n'a pas la permission de s'exécuter."});
    case LaunchFault::InvalidExec:
        return say({"%1 has an invalid Exec line: %2.", "%1 a une ligne Exec invalide : %2."});
    case LaunchFault::ProgramNotFound:
        return say({"%1 needs the program \"%2\", which is not installed.",
                    "%1 a besoin du programme \"%2\", qui n'est pas installé."});
    case LaunchFault::WorkingFolder:
        return reason.empty()
                   ? say({"%1 starts in the folder \"%2\", which does not exist.",
                          "%1 démarre dans le dossier \"%2\", qui n'existe pas."})
                   : say({"%1 starts in the folder \"%2\", which cannot be used: %3.",
                          "%1 démarre dans le dossier \"%2\", qui est inutilisable : %3."});
    // Without a detail the item's own path is relative; with one, the entry names a relative
    // TryExec, Path or program, and the detail is that value.
    case LaunchFault::RelativePath:
        return detail.empty()
                   ? say({"%1 is not an absolute path; add the application again.",
                          "%1 n'est pas un chemin absolu ; ajoutez de nouveau l'application."})
                   : say({"%1 names \"%2\", which is not an absolute path; only absolute paths "
                          "are used.",
                          "%1 désigne \"%2\", qui n'est pas un chemin absolu ; seuls les chemins "
                          "absolus sont utilisés."});
    case LaunchFault::ExecFailed:
        return say({"%1 could not be started: %2: %3.", "%1 n'a pas pu être démarré : %2 : %3."});
    case LaunchFault::NoTerminal:
        return say({"%1 runs in a terminal, and no terminal program was found: name one in the "
                    "TERMINAL variable, or install one such as xterm.",
                    "%1 s'exécute dans un terminal, et aucun programme de terminal n'a été "
                    "trouvé : indiquez-en un dans la variable TERMINAL, ou installez-en un, comme "
                    "xterm."});
    case LaunchFault::IsLauncher:
        return say(
            {"%1 is Lunavel's own launcher; it is not started again.",
             "%1 est le lanceur de Lunavel lui-même ; il n'est pas lancé une seconde fois."});
    }
    // The switch has no default, so that a compiler can warn of a fault added without a text; such
    // a fault would get this general one.
    return say({"%1 could not be opened.", "%1 n'a pas pu être ouvert."});
}

} // namespace

// The text is composed at once, in the language in use at the time of the refusal, so callers can
// pass the error on without knowing its detail or reason.
LaunchError LaunchRefusal(LaunchFault fault, const std::filesystem::path& item,
                          const std::string& detail, const std::string& reason) {
    return {fault, RefusalText(fault, item, detail, reason)};
}

} // namespace lunavel
