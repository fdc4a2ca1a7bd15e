// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/fixtures.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace lunavel::test {

// A desktop's autostart folders in a TempHome, with an entry of every kind: two of the user's own
// (one with arguments), one of the system's, one of the system's hidden by a user file, a session
// component, one of a start phase, one turned off, one for another desktop and one for this one
// (XDG_CURRENT_DESKTOP "ubuntu:GNOME"), one whose TryExec is not installed and one with Hidden=1.
// Each program is a script that records "<pid> <name> [arg]..." in marker().
class AutostartFixture {
public:
    explicit AutostartFixture(TempHome& home);

    std::filesystem::path userFolder() const { return home_.configHome() / "autostart"; }
    std::filesystem::path systemFolder() const { return home_.root() / "etc-xdg" / "autostart"; }
    std::filesystem::path copiesFolder() const {
        return home_.home() / ".local" / "share" / "lunavel" / "autostart";
    }
    std::filesystem::path bin() const { return home_.root() / "bin"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // A line of marker() without its pid.
    struct Started {
        std::string name;
        std::vector<std::string> arguments;
        bool operator==(const Started&) const = default;
    };

    // What the desktop starts as applications, in its order: entry name, user's own, and what the
    // entry runs.
    struct Listed {
        std::string name;
        bool userOwned;
        Started runs;
    };
    static const std::vector<Listed>& Expected();

    // The entries that the desktop starts but that are part of the session itself.
    static const std::vector<std::string>& SessionComponents();

    // The entries that systemd's generator starts and that the wizard leaves to the session: one
    // for another desktop (its OnlyShowIn is checked at start), one turned off by a key the
    // generator does not read, the component that NoDisplay marks; and the component of a GNOME
    // start phase when `startPhases`: systemd 252 makes no unit of it, 257 one that starts in every
    // desktop but GNOME, whose session starts it itself.
    static std::set<std::string> LeftToTheSession(bool startPhases);
    static constexpr const char* kStartPhaseComponent = "ime.desktop";

    // What marker() recorded, in the order the programs started; waits for `count` lines.
    std::vector<Started> StartedPrograms(std::size_t count) const;

private:
    void Program(const std::string& name) const;

    TempHome& home_;
};

} // namespace lunavel::test
