#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>

namespace lunavel {

// Shows one message and returns once the person has dismissed it.
using ShowMessage = std::function<void(const std::string& text)>;

inline constexpr const char* kItemFileMissingMessage =
    "Fichier 'lunavel.xql' non trouvé ! Veuillez (re)lancer l'Assistant de configuration.";

// Reads the item file and launches every item in order. `launcherProgram` is the launcher's own
// executable: an item that would start it again is refused. Returns the exit status.
int RunLauncher(const ShowMessage& show, const std::filesystem::path& launcherProgram);

// Prints what RunLauncher would start, exactly one line per item, and starts nothing.
int DryRun(std::ostream& out, std::ostream& err, const std::filesystem::path& launcherProgram);

} // namespace lunavel
