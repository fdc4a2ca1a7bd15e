#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace lunavel {

// Shows one message and returns once the person has dismissed it.
using ShowMessage = std::function<void(const std::string& text)>;

// Writes one line of text, without its line end.
using WriteLine = std::function<void(const std::string& line)>;

inline constexpr const char* kItemFileMissingMessage =
    "Fichier 'lunavel.xql' non trouvé ! Veuillez (re)lancer l'Assistant de configuration.";

// Set in the environment of every program a launcher run starts, and so of everything those
// start in turn, whatever wrapper stands between.
inline constexpr const char* kLauncherRunVariable = "LNVLAUNCHER_RUN";

inline constexpr const char* kStartedByLauncherRunMessage =
    "Error: lnvlauncher was started by a program that lnvlauncher opened; it does not open the "
    "list again. Remove the item of the list that starts it.";

// Whether this process descends from a launcher run and is not a command a person typed at a
// terminal: a launcher run that starts a launcher, directly or through a wrapper, would start
// the list again, and so on without end.
bool StartedByLauncherRun();

// Reads the item file and launches every item in order, unless StartedByLauncherRun().
// `launcherProgram` is the launcher's own executable: an item that would start it again is
// refused, and the helper that hides windows is looked for beside it. Returns the exit status.
int RunLauncher(const ShowMessage& show, const std::filesystem::path& launcherProgram);

// Prints what RunLauncher would start, exactly one line per item, and starts nothing.
int DryRun(const WriteLine& out, const WriteLine& err,
           const std::filesystem::path& launcherProgram);

} // namespace lunavel
