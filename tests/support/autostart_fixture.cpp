// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/autostart_fixture.h"

#include <algorithm>
#include <sstream>

namespace lunavel::test {
namespace {

// Fills a temporary home with autostart entries and the scripts they run, and states what a reader
// of those folders should find. The constructor writes a script per program in bin() and the
// .desktop files whose Exec points there; a script that runs appends its pid, name and arguments
// to marker(). StartedPrograms() polls that file, parses the lines and orders them by pid, in the
// form that Expected() uses for its runs. The entries and the expected lists describe the same
// set, so a change to one needs a matching change in the others.
std::string Entry(const std::string& lines) {
    return "[Desktop Entry]\nType=Application\n" + lines;
}

} // namespace

AutostartFixture::AutostartFixture(TempHome& home) : home_(home) {
    home_.setEnv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    // Entries that must not start get a working script too, so that a wrong start shows as a line
    // in marker().
    for (const char* name : {"chat", "notes", "backup", "updates", "keyring", "ime", "indexer",
                             "kde-panel", "clock", "gone", "old"}) {
        Program(name);
    }
    const auto bin = this->bin().string() + "/";
    WriteFile(userFolder() / "chat.desktop",
              "[Desktop Entry]\n# Written by hand: starts minimised\nType=Application\n"
              "Name=Chat\nExec=" +
                  bin + "chat --minimized \"two words\"\nX-Custom=kept\n");
    WriteFile(userFolder() / "notes.desktop", Entry("Exec=" + bin + "notes\n"));
    // The same file name as the system's entry below: that is what makes it override that one.
    WriteFile(userFolder() / "updates.desktop", "[Desktop Entry]\nHidden=true\n");
    // Hidden is written as 1, not true; Expected() leaves the entry out, so the 1 has to count as
    // true.
    WriteFile(userFolder() / "old.desktop", Entry("Name=Old\nExec=" + bin + "old\nHidden=1\n"));
    WriteFile(systemFolder() / "backup.desktop",
              Entry("Name=Backup\nExec=" + bin + "backup --daily\n"));
    WriteFile(systemFolder() / "updates.desktop", Entry("Name=Updates\nExec=" + bin + "updates\n"));
    WriteFile(systemFolder() / "keyring.desktop",
              Entry("Name=Keyring\nExec=" + bin + "keyring\nNoDisplay=true\n"));
    WriteFile(systemFolder() / "ime.desktop",
              Entry("Name=Input\nExec=" + bin + "ime\nX-GNOME-Autostart-Phase=Initialization\n"));
    WriteFile(systemFolder() / "indexer.desktop",
              Entry("Name=Indexer\nExec=" + bin + "indexer\nX-GNOME-Autostart-enabled=false\n"));
    WriteFile(systemFolder() / "kde-panel.desktop",
              Entry("Name=Panel\nExec=" + bin + "kde-panel\nOnlyShowIn=KDE;\n"));
    WriteFile(systemFolder() / "gnome-clock.desktop",
              Entry("Name=Clock\nExec=" + bin + "clock\nOnlyShowIn=GNOME;\n"));
    WriteFile(systemFolder() / "gone.desktop",
              Entry("Name=Gone\nExec=" + bin + "gone\nTryExec=not-installed-program\n"));
}

// $$ is the script's own pid, and each argument gets its own brackets, so spaces inside one
// survive: chat with pid 4211 writes "4211 chat [--minimized] [two words]".
void AutostartFixture::Program(const std::string& name) const {
    // One write per line: the lines of programs started together never interleave.
    WriteScript(bin() / name, "line=\"$$ " + name +
                                  "\"; for a; do line=\"$line [$a]\"; done; printf '%s\\n' "
                                  "\"$line\" >> '" +
                                  marker().string() + "'");
}

// Sorted by file name across both folders, not folder by folder.
const std::vector<AutostartFixture::Listed>& AutostartFixture::Expected() {
    static const std::vector<Listed> listed{
        {"backup.desktop", false, {"backup", {"--daily"}}},
        {"chat.desktop", true, {"chat", {"--minimized", "two words"}}},
        {"gnome-clock.desktop", false, {"clock", {}}},
        {"notes.desktop", true, {"notes", {}}},
    };
    return listed;
}

const std::vector<std::string>& AutostartFixture::SessionComponents() {
    static const std::vector<std::string> components{"ime.desktop", "keyring.desktop"};
    return components;
}

std::set<std::string> AutostartFixture::LeftToTheSession(bool startPhases) {
    std::set<std::string> entries{"indexer.desktop", "kde-panel.desktop", "keyring.desktop"};
    if (startPhases) {
        entries.insert(kStartPhaseComponent);
    }
    return entries;
}

// A timeout is not reported: after 10 s the result is just shorter than `count`.
std::vector<AutostartFixture::Started> AutostartFixture::StartedPrograms(std::size_t count) const {
    std::vector<std::pair<long, Started>> lines;
    WaitUntil(
        [&] {
            // Each poll reads the whole file again, so what the last one parsed must go.
            lines.clear();
            std::istringstream in(ReadFile(marker()));
            for (std::string line; std::getline(in, line);) {
                std::istringstream words(line);
                long pid = 0;
                Started started;
                words >> pid >> started.name;
                std::string rest;
                // The rest keeps its leading space, which the search for " [" needs to find the
                // first argument.
                std::getline(words, rest);
                // " [a] [b c]": each argument in brackets.
                for (auto open = rest.find(" ["); open != std::string::npos;
                     open = rest.find(" [", open + 1)) {
                    // In " [--minimized] [two words]" open is 0 and close 13, so 11 characters
                    // from position 2 are taken. The first "]" ends an argument, so none may
                    // contain one.
                    const auto close = rest.find("]", open);
                    started.arguments.push_back(rest.substr(open + 2, close - open - 2));
                    open = close;
                }
                lines.emplace_back(pid, std::move(started));
            }
            return lines.size() >= count;
        },
        std::chrono::seconds(10));
    SortByStartOrder(lines);
    std::vector<Started> started;
    for (auto& line : lines) {
        started.push_back(std::move(line.second));
    }
    return started;
}

} // namespace lunavel::test
