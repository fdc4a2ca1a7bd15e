// SPDX-License-Identifier: GPL-3.0-or-later
// Lunavel's takeover of the desktop's startup applications: the record of what the setup turned
// off, where the takeover stands, and giving it all back.
#include "autostart.h"
#include "desktop_entry.h"
#include "file_io.h"
#include "launch_plan.h"
#include "takeover_record.h"
#include "text.h"
#include "text_language.h"
#include "xdg_dirs.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <unistd.h>

namespace lunavel {
namespace {

// Keeps a small text file of which autostart entries were turned off and whether the setup began
// and finished, and works from it to report progress or undo everything. Every update goes through
// ChangeRecord, which reads the whole record, edits it and writes it back, so the state shared
// between calls lives on disk. The setup calls BeginTakeover, then RecordTurnedOff ahead of each
// change to an entry, then CompleteTakeover. GiveBackToDesktop walks the recorded entries, then
// removes the launcher's entry, and the record last.
constexpr std::string_view kBegun = "begun";
constexpr std::string_view kComplete = "complete";

struct HowName {
    TurnedOff how;
    std::string_view word;
};
// One table serves both writing and parsing. These words are the on-disk format: if one is
// renamed, lines already written with the old word are skipped on reading and their entries are
// not given back.
constexpr HowName kHowNames[] = {
    {TurnedOff::Deleted, "deleted"},
    {TurnedOff::HiddenInPlace, "hidden"},
    {TurnedOff::Masked, "masked"},
};

std::string_view WordOf(TurnedOff how) {
    for (const auto& [known, word] : kHowNames) {
        if (known == how) {
            return word;
        }
    }
    return {};
}

std::optional<TurnedOff> HowOf(std::string_view word) {
    for (const auto& [how, known] : kHowNames) {
        if (known == word) {
            return how;
        }
    }
    return std::nullopt;
}

// An entry's file name, and nothing that could lead out of its folder.
bool IsEntryName(std::string_view name) {
    // The suffix alone is 8 characters, so a bare ".desktop" is refused while "a.desktop", with 9,
    // passes.
    return name.size() > 8 && name.ends_with(".desktop") && name.find('/') == std::string::npos;
}

std::optional<std::filesystem::path> RecordPath(const LoginItemsList::Source& source) {
    if (!source.dataHome) {
        return std::nullopt;
    }
    // Without a data home there is no path: reading then finds no takeover, while writing fails
    // with a message.
    return *source.dataHome / "lunavel" / "takeover";
}

// Nothing when no takeover was recorded; an unreadable record counts as one left unfinished, so
// that the person hears of it.
std::optional<TakeoverRecord> ReadRecord(const LoginItemsList::Source& source) {
    const auto path = RecordPath(source);
    if (!path) {
        return std::nullopt;
    }
    const auto contents = ReadWholeFile(*path, kMaxDesktopEntryBytes);
    if (contents) {
        return ParseTakeoverRecord(*contents);
    }
    if (contents.error().kind == ReadFault::Missing) {
        return std::nullopt;
    }
    // Begun without complete is the pair that CheckTakeover reports as Unfinished.
    return TakeoverRecord{true, false, {}};
}

Status WriteRecord(const LoginItemsList::Source& source, const TakeoverRecord& record) {
    const auto path = RecordPath(source);
    if (!path) {
        return Failure(
            Localized({"There is no folder to keep Lunavel's record in: neither XDG_DATA_HOME "
                       "nor HOME is set.",
                       "Il n'y a aucun dossier où garder le relevé de Lunavel : ni XDG_DATA_HOME "
                       "ni HOME n'est défini."}));
    }
    // Flushed to disk because the entry is changed right after: a crash must not keep that change
    // and lose the line that undoes it.
    return ReplaceFileAtomically(*path, TakeoverRecordText(record), Flush::ToDisk, Links::Replace);
}

Status ChangeRecord(const LoginItemsList::Source& source,
                    const std::function<void(TakeoverRecord&)>& change) {
    // With no record yet the change starts from a blank one, so the first change creates the file.
    auto record = ReadRecord(source).value_or(TakeoverRecord{});
    change(record);
    return WriteRecord(source, record);
}

bool IsTurnedOffByLunavel(const std::filesystem::path& file) {
    // A file that cannot be loaded is judged as an empty entry, without the key, and so counts as
    // not Lunavel's.
    return LoadDesktopEntry(file).value_or({}).boolean(std::string(kTurnedOffKey), false);
}

bool Exists(const std::filesystem::path& file) {
    // Only ENOENT proves absence. Any other error, such as a folder that cannot be searched,
    // counts as present, so that GiveBackEntry leaves the entry alone rather than overwrite it.
    return ::access(file.c_str(), F_OK) == 0 || errno != ENOENT;
}

Status RemoveFile(const std::filesystem::path& file) {
    // A file already gone is a success, which lets a give back that stopped partway be run again.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        return Failure(
            Localized({"%1 cannot be deleted: %2.", "%1 ne peut pas être supprimé : %2."},
                      {file.string(), ErrnoText(errno)}));
    }
    return {};
}

Status RestoreFromCopy(const LoginItemsList::Source& source, const std::filesystem::path& entry,
                       const std::string& name) {
    // The caller has checked dataHome. The copy is only read, never deleted, so it is still there
    // for another try.
    const auto copy = *source.dataHome / "lunavel" / "autostart" / name;
    const auto text = ReadWholeFile(copy, kMaxDesktopEntryBytes);
    if (!text) {
        return Failure(text.error().detail.empty()
                           ? Localized({"The copy %1 of %2 cannot be read.",
                                        "La copie %1 de %2 ne peut pas être lue."},
                                       {copy.string(), entry.string()})
                           : Localized({"The copy %1 of %2 cannot be read: %3.",
                                        "La copie %1 de %2 ne peut pas être lue : %3."},
                                       {copy.string(), entry.string(), text.error().detail}));
    }
    // The copy holds the entry's mode as well as its text.
    return ReplaceFileAtomically(entry, *text, FileMode(copy), Flush::ToDisk, Links::Replace);
}

// An entry that neither Lunavel nor the removal left there is the application's or the person's
// own, newer than the takeover: it stays.
Status GiveBackEntry(const LoginItemsList::Source& source, TurnedOff how, const std::string& name) {
    const auto entry = *source.userFolder / name;
    // This also covers a second try: an entry already restored from a copy without the key is
    // passed over.
    if (Exists(entry) && !IsTurnedOffByLunavel(entry)) {
        return {};
    }
    // The system's entry was never touched, so deleting the user's file of the same name brings it
    // back into effect; no copy is needed. The other two kinds changed a user's own file and need
    // its text.
    if (how == TurnedOff::Masked) {
        return RemoveFile(entry);
    }
    if (!source.dataHome) {
        return Failure(
            Localized({"The copy of %1 cannot be found: neither XDG_DATA_HOME nor HOME is set.",
                       "La copie de %1 est introuvable : ni XDG_DATA_HOME ni HOME n'est défini."},
                      {entry.string()}));
    }
    return RestoreFromCopy(source, entry, name);
}

} // namespace

std::string TakeoverRecordText(const TakeoverRecord& record) {
    // The parser drops this line by itself: its first word, "#", is no known kind.
    std::string text = "# What Lunavel turned off in the desktop's startup applications.\n";
    if (record.begun) {
        text.append(kBegun).append("\n");
    }
    for (const auto& [how, name] : record.turnedOff) {
        // ParseTakeoverRecord undoes this escaping, so the two must change together.
        text.append(WordOf(how)).append(" ").append(EscapeDesktopString(name)).append("\n");
    }
    if (record.complete) {
        text.append(kComplete).append("\n");
    }
    return text;
}

TakeoverRecord ParseTakeoverRecord(std::string_view text) {
    TakeoverRecord record;
    for (const auto line : SplitOn(text, '\n')) {
        if (line == kBegun) {
            record.begun = true;
        } else if (line == kComplete) {
            record.complete = true;
        } else if (const auto space = line.find(' '); space != std::string_view::npos) {
            // Only the first space separates: "masked my app.desktop" gives Masked and "my
            // app.desktop".
            const auto how = HowOf(line.substr(0, space));
            auto name = UnescapeDesktopString(line.substr(space + 1));
            if (how && IsEntryName(name)) {
                record.turnedOff.emplace_back(*how, std::move(name));
            }
        }
    }
    return record;
}

Status RecordTurnedOff(const LoginItemsList::Source& source, TurnedOff how,
                       const std::string& name) {
    return ChangeRecord(source, [&](TakeoverRecord& record) {
        const std::pair<TurnedOff, std::string> change{how, name};
        // Kind and name are compared together, so repeating a change adds nothing, but the same
        // name turned off in two ways keeps both lines, in order.
        if (std::ranges::find(record.turnedOff, change) == record.turnedOff.end()) {
            record.turnedOff.push_back(change);
        }
    });
}

Status BeginTakeover() {
    const auto list = OpenLoginItemsList();
    return ChangeRecord(list.source(), [](TakeoverRecord& record) {
        record.begun = true;
        // Entries from an earlier run stay listed, so that a repeated setup can still give them
        // back.
        record.complete = false;
    });
}

Status CompleteTakeover() {
    const auto list = OpenLoginItemsList();
    return ChangeRecord(list.source(), [](TakeoverRecord& record) {
        record.begun = true;
        record.complete = true;
    });
}

// The session must start the entry, and what it starts must run: a package removed without a Give
// back leaves an entry whose program is gone, and an entry edited by hand may name in Exec another
// program than its TryExec.
bool LauncherRegistered() {
    const auto list = OpenLoginItemsList();
    if (!list.source().userFolder) {
        return false;
    }
    const auto file = *list.source().userFolder / kLauncherAutostartName;
    const auto entry = LoadDesktopEntry(file).value_or({});
    // The plan is worked out only for an entry that the session would start.
    return SessionStartsEntry(entry, {CurrentDesktops(), ProgramInstalled}) &&
           static_cast<bool>(PlanDesktopEntry(file, entry));
}

TakeoverState CheckTakeover() {
    const auto list = OpenLoginItemsList();
    const auto record = ReadRecord(list.source());
    if (!record) {
        return TakeoverState::None;
    }
    // Tested before the launcher, so a setup that stopped before registering it is reported as
    // Unfinished, not LauncherMissing.
    if (record->begun && !record->complete) {
        return TakeoverState::Unfinished;
    }
    // A listed entry counts even with neither flag set, as when RecordTurnedOff ran without
    // BeginTakeover: something is off and needs the launcher.
    if ((record->complete || !record->turnedOff.empty()) && !LauncherRegistered()) {
        return TakeoverState::LauncherMissing;
    }
    return TakeoverState::Complete;
}

Status GiveBackToDesktop() {
    const auto list = OpenLoginItemsList();
    const auto& source = list.source();
    if (!source.userFolder) {
        return Failure(Localized(kNoAutostartFolderText));
    }
    const auto record = ReadRecord(source).value_or(TakeoverRecord{});
    std::string failures;
    // One failure does not stop the others; each adds a line to the message.
    for (const auto& [how, name] : record.turnedOff) {
        if (const auto given = GiveBackEntry(source, how, name); !given) {
            failures += given.error().detail + "\n";
        }
    }
    // Kept while anything is left to give back, so that a second try finds it.
    if (!failures.empty()) {
        failures.pop_back();
        return Failure(failures);
    }
    // Removed only once every entry is back, since until then the launcher may be all that starts
    // them.
    if (const auto removed = RemoveFile(*source.userFolder / kLauncherAutostartName); !removed) {
        return removed;
    }
    const auto recordPath = RecordPath(source);
    // Last, so that a failure above leaves the record for another try; once it is gone
    // CheckTakeover answers None.
    return recordPath ? RemoveFile(*recordPath) : Status{};
}

} // namespace lunavel
