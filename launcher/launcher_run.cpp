// SPDX-License-Identifier: GPL-3.0-or-later
#include "launcher_run.h"

#include "helper_programs.h"
#include "item_file.h"
#include "locale_probe.h"
#include "run_mark.h"
#include "system_services.h"
#include "text.h"

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace lunavel {
namespace {

// A shell with job control makes each command a job of its own, leading its process group in the
// terminal's foreground; no wrapper does that (a terminal started with a command makes it the
// session leader, `sh -c` keeps it in the shell's group).
bool IsJobTypedAtATerminal() {
    const pid_t group = ::getpgrp();
    return ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == group &&
           group == ::getpid() && ::getsid(0) != ::getpid();
}

std::string LauncherRunMark() {
    return std::string(kLauncherRunVariable) + "=" + RunMarkNow();
}

bool StartsLauncher(const LaunchPlan& plan, const std::filesystem::path& launcherProgram) {
    std::error_code ignored;
    return !launcherProgram.empty() &&
           std::filesystem::equivalent(plan.program, launcherProgram, ignored);
}

PlannedLaunch PlanItem(const std::filesystem::path& item,
                       const std::filesystem::path& launcherProgram) {
    auto planned = PlanLaunch(item);
    if (planned && StartsLauncher(*planned, launcherProgram)) {
        return LaunchRefusal(LaunchFault::IsLauncher, item);
    }
    return planned;
}

// Quoted as a shell would need it, so that spaces and empty words show; a word with control
// characters takes the $'...' form, in which they are written out and cannot fake a line.
std::string ShellQuoted(const std::string& word) {
    if (EscapeControls(word) != word) {
        return "$'" + EscapeControls(word, "\\'") + "'";
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Describe(const LaunchPlan& plan, const std::string& hiddenMark) {
    std::string line;
    if (plan.program != plan.argv.front()) {
        line.append("[").append(ShellQuoted(plan.program.string())).append("] ");
    }
    for (std::size_t i = 0; i < plan.argv.size(); ++i) {
        line.append(i == 0 ? "" : " ").append(ShellQuoted(plan.argv[i]));
    }
    if (!plan.workingFolder.empty()) {
        line.append(" (in ").append(ShellQuoted(plan.workingFolder.string())).append(")");
    }
    return line.append(hiddenMark);
}

LaunchMode ModeOf(const ItemRecord& record) {
    return record.masked ? LaunchMode::Hidden : LaunchMode::Plain;
}

NextLaunch NextLaunchAfter(const ItemRecord& record) {
    return record.waitForWindow ? NextLaunch::AfterFirstWindow : NextLaunch::AtOnce;
}

// The item's options that hold up the run, as the dry run shows them.
std::string HoldMarks(const ItemRecord& record) {
    std::string marks;
    if (record.delaySeconds > 0) {
        marks.append(" (delay ").append(std::to_string(record.delaySeconds)).append(" s)");
    }
    if (record.waitForWindow) {
        marks.append(" (wait for its window)");
    }
    return marks;
}

// The records to launch; nothing when the run is to stop, unsuccessfully.
std::optional<std::vector<ItemRecord>> ReadRecords(const std::function<void(std::string)>& show) {
    auto read = ReadItemFile();
    if (read.records) {
        return std::move(read.records).value();
    }
    const auto& error = read.records.error();
    switch (error.kind) {
    case ItemFileFault::Missing:
        // Nothing can be launched and nothing would ever quit a windowless process.
        show(Localized(kItemFileMissingMessage));
        return std::nullopt;
    case ItemFileFault::Unreadable:
        show(Localized(kErrorMessage, {error.detail}));
        return std::nullopt;
    case ItemFileFault::Malformed:
        break;
    }
    show(Localized(kXmlErrorMessage, {error.detail}));
    return std::vector<ItemRecord>{};
}

} // namespace

bool StartedByLauncherRun() {
    const char* mark = std::getenv(kLauncherRunVariable);
    return mark != nullptr && IsLiveRunMark(mark) && !IsJobTypedAtATerminal();
}

void UsePersonsLanguage() {
    // The locale itself is not loaded: that costs more than a launch, and ErrnoText finds the
    // person's reasons without it.
    SetTextLanguage(LocaleTextLanguage());
}

int RunLauncher(const ShowMessage& show, const std::filesystem::path& launcherProgram) {
    if (StartedByLauncherRun()) {
        show({Localized(kStartedByLauncherRunMessage)});
        return 1;
    }
    std::vector<std::string> failures;
    const auto fail = [&failures](std::string text) { failures.push_back(std::move(text)); };
    const auto records = ReadRecords(fail);
    if (!records) {
        show(failures);
        return 1;
    }
    const SessionStartups session;
    bool hiderLookedFor = false;
    LaunchBatch batch;
    for (const auto& record : *records) {
        // Switched off: not even planned, so a gone program says nothing at login.
        if (!record.enabled) {
            continue;
        }
        const auto item = UnescapeStoredPath(record.path);
        if (session.StartsItself(item)) {
            continue;
        }
        // Planned after the delay, which may be there for the item's file to appear.
        if (record.delaySeconds > 0) {
            std::this_thread::sleep_for(std::chrono::seconds(record.delaySeconds));
        }
        auto planned = PlanItem(item, launcherProgram);
        if (!planned) {
            fail(Localized(kErrorMessage, {planned.error().detail}));
            continue;
        }
        // Made as the item starts: a run held up by a delay or a wait must not leave a mark too
        // old to stop a launcher among the later items.
        planned->environment.push_back(LauncherRunMark());
        // Looked for at the first item whose windows matter only: most lists have none.
        if ((record.masked || record.waitForWindow) && !hiderLookedFor) {
            if (const auto hider = FindHelperProgram(launcherProgram, kWindowHiderProgram)) {
                batch.UseWindowHider(*hider);
            }
            hiderLookedFor = true;
        }
        const auto launched =
            batch.Start(*planned, item, record.appname, ModeOf(record), NextLaunchAfter(record));
        if (!launched) {
            fail(Localized(kErrorMessage, {launched.error().detail}));
        }
    }
    batch.Finish();
    if (!failures.empty()) {
        show(failures);
    }
    return 0;
}

int DryRun(const WriteLine& out, const WriteLine& err,
           const std::filesystem::path& launcherProgram) {
    const auto records = ReadRecords([&err](std::string text) { err(EscapeControls(text)); });
    if (!records) {
        return 1;
    }
    const SessionStartups session;
    // The session is probed once, and only for a list that hides something.
    std::optional<std::string> hiddenMark;
    for (const auto& record : *records) {
        const auto item = UnescapeStoredPath(record.path);
        const auto planned = PlanItem(item, launcherProgram);
        if (record.masked && !hiddenMark) {
            const auto hider = FindHelperProgram(launcherProgram, kWindowHiderProgram);
            hiddenMark =
                HiddenMark(hider ? ProbeHiding(*hider) : HidingHere::Available, HidesX11Programs());
        }
        auto line = planned ? Describe(*planned, record.masked ? *hiddenMark : "")
                            : "Error: " + EscapeControls(planned.error().detail);
        line.append(HoldMarks(record));
        if (!record.enabled) {
            line.append(" (off)");
        } else if (session.StartsItself(item)) {
            line.append(" (started by the session itself)");
        }
        out(line);
    }
    return 0;
}

} // namespace lunavel
