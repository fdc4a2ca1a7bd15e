// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/next_login.h"

#include "support/fixtures.h"
#include "system_services.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

namespace lunavel::test {
namespace {

// Works out what a login would start by running systemd's real autostart generator into a scratch
// folder and reading back the units it writes. Each unit's SourcePath= line leads to a desktop
// entry, which PlanLaunch turns into a command. The launcher's own entry is replaced by the
// programs its dry run prints. Both public functions share the step that generates the units, and
// that step empties the scratch folder first.
constexpr const char* kAutostartGenerator =
    "/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator";

constexpr std::string_view kLeftToTheSession = " (started by the session itself)";
constexpr std::string_view kSwitchedOff = " (off)";

// The words of a dry run's line: each one in single quotes, a quote written '\''; a program in
// brackets before them and notes in parentheses after them are not words.
Started WordsOfDryRunLine(const std::string& line) {
    // Example: 'it'\''s' 'x' yields the words it's and x. At \'' the quote is added and reading
    // goes on inside the same word; any other character after a closing quote ends the word.
    Started words;
    std::size_t at = line.starts_with("[") ? line.find("] ") + 2 : 0;
    while (at < line.size() && line[at] == '\'') {
        std::string word;
        for (++at; at < line.size();) {
            const auto close = line.find('\'', at);
            word += line.substr(at, close - at);
            at = close + 1;
            if (line.compare(at, 3, "\\''") != 0) {
                break;
            }
            word += '\'';
            at += 3;
        }
        words.push_back(std::move(word));
        at += at < line.size() && line[at] == ' ' ? 1 : 0;
    }
    return words;
}

void AddLaunchersList(const std::filesystem::path& entry, std::multiset<Started>& started) {
    const auto planned = PlanLaunch(entry);
    EXPECT_TRUE(planned) << entry;
    auto argv = planned->argv;
    argv.push_back("--dry-run");
    const auto run = RunProgram(argv);
    EXPECT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // Entries switched off are dropped before the error check, so they can neither fail the
        // test nor be counted.
        if (line.ends_with(kSwitchedOff)) {
            continue;
        }
        EXPECT_FALSE(line.starts_with("Error:")) << line;
        if (!line.ends_with(kLeftToTheSession)) {
            started.insert(WordsOfDryRunLine(line));
        }
    }
}

std::vector<std::filesystem::path> Generate(const std::filesystem::path& scratch) {
    // Units left from an earlier reading would be counted again.
    std::filesystem::remove_all(scratch);
    std::filesystem::create_directories(scratch);
    EXPECT_EQ(
        RunProgram({kAutostartGenerator, scratch.string(), scratch.string(), scratch.string()})
            .status,
        0);
    std::vector<std::filesystem::path> units;
    for (const auto& unit : std::filesystem::directory_iterator(scratch)) {
        // Folders that the generator makes beside the units are not entered.
        if (unit.is_regular_file()) {
            units.push_back(unit.path());
        }
    }
    // Directory order is unspecified; sorting lets two readings be compared.
    std::ranges::sort(units);
    return units;
}

} // namespace

std::multiset<Started> NextLogin(const std::filesystem::path& scratch) {
    std::multiset<Started> started;
    for (const auto& unit : Generate(scratch)) {
        std::istringstream lines(ReadFile(unit));
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("SourcePath=")) {
                continue;
            }
            const std::filesystem::path entry = line.substr(11);
            if (entry.filename() == "lnvlauncher.desktop") {
                AddLaunchersList(entry, started);
                continue;
            }
            const auto planned = PlanLaunch(entry);
            // An entry without a plan stays visible in the result as a made-up command holding its
            // path.
            started.insert(planned ? planned->argv : Started{"cannot start", entry.string()});
        }
    }
    return started;
}

std::vector<std::pair<std::string, std::string>>
GeneratedUnits(const std::filesystem::path& scratch) {
    std::vector<std::pair<std::string, std::string>> units;
    for (const auto& unit : Generate(scratch)) {
        units.emplace_back(unit.filename().string(), ReadFile(unit));
    }
    return units;
}

} // namespace lunavel::test
