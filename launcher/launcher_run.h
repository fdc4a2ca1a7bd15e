// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text_language.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lunavel {

// Shows messages together, one line each, and returns once the person has dismissed them.
using ShowMessage = std::function<void(const std::vector<std::string>& texts)>;

// Writes one line of text, without its line end.
using WriteLine = std::function<void(const std::string& line)>;

inline constexpr LocalizedText kItemFileMissingMessage{
    "File 'lunavel.xql' not found! Please run the setup wizard (again).",
    "Fichier 'lunavel.xql' non trouvé ! Veuillez (re)lancer l'Assistant de configuration."};

// %1: why the item file cannot be read, or why an item cannot be launched.
inline constexpr LocalizedText kErrorMessage{"Error: %1", "Erreur : %1"};

// %1: the reader's text, with its line and column.
inline constexpr LocalizedText kXmlErrorMessage{"XML error: %1", "Erreur XML : %1"};

// Set in the environment of every program a launcher run starts, and so of everything those
// start in turn, whatever wrapper stands between: the run's boot and start, which count for a
// few seconds only (IsLiveRunMark).
inline constexpr const char* kLauncherRunVariable = "LNVLAUNCHER_RUN";

inline constexpr LocalizedText kStartedByLauncherRunMessage{
    "Error: lnvlauncher was started by a program that lnvlauncher opened; it does not open the "
    "list again. Remove the item of the list that starts it.",
    "Erreur : lnvlauncher a été lancé par un programme que lnvlauncher a ouvert ; il n'ouvre pas "
    "la liste une seconde fois. Retirez de la liste l'élément qui le lance."};

// Whether this process descends from a launcher run that started moments ago and is not a
// command a person typed at a terminal: a launcher run that starts a launcher, directly or
// through a wrapper, would start the list again, and so on without end. A launcher started later
// (a terminal, a script, a panel, a menu, D-Bus activation) is never taken for one.
bool StartedByLauncherRun();

// Reads the item file and launches every item in order, unless StartedByLauncherRun(); what
// failed is shown once every item has started, in one message, so that no item waits on a
// person. `launcherProgram` is the launcher's own executable: an item that would start it again
// is refused, and the helper that hides windows is looked for beside it. Returns the exit status.
int RunLauncher(const ShowMessage& show, const std::filesystem::path& launcherProgram);

// The person's language for every message and reason, from the locale: the texts of the launcher
// and of the shared library (the system's own reasons follow the locale by themselves).
void UsePersonsLanguage();

// Prints what RunLauncher would start, exactly one line per item, and starts nothing.
int DryRun(const WriteLine& out, const WriteLine& err,
           const std::filesystem::path& launcherProgram);

} // namespace lunavel
