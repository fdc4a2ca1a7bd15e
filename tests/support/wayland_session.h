// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "fixtures.h"

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace lunavel::test {

// A headless Wayland compositor, started for one test in the test's HOME and private runtime
// folder, as a user other than root (the compositors refuse root, or misbehave as root): when
// the test runs as root, a system user made for the tests, who is given the HOME.
class WaylandSession {
public:
    enum class Compositor {
        KWin,   // with Xwayland; it grants window management to the programs of desktop entries
        Sway,   // wlroots, with Xwayland
        Mutter, // with Xwayland, as GNOME runs it
        // GNOME Shell with Xwayland, in mount and network namespaces of its own (so that its
        // choice of X display cannot collide with another's), which root makes; a stand-in
        // system bus; the tests' own extension that reads its windows, and the extensions that
        // GnomeShellSetup gives. The session's programs run in its namespaces.
        GnomeShell,
    };

    // What GNOME Shell is given when it starts.
    struct GnomeShellSetup {
        // Extension folders, each named by its UUID, installed for the session's user.
        std::vector<std::filesystem::path> extensions;
        // UUIDs among org.gnome.shell's enabled-extensions (the tests' own is always there).
        std::vector<std::string> enabled;
    };

    WaylandSession(Compositor compositor, const TempHome& home, GnomeShellSetup gnome = {});
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Empty once the compositor runs; else why this machine cannot run it, for a skip.
    const std::string& unavailable() const { return unavailable_; }
    const std::string& waylandDisplay() const { return waylandDisplay_; }
    // The Xwayland display (":<number>").
    const std::string& x11Display() const { return x11Display_; }

    // The processes of the session whose command name (15 characters at most) is that.
    std::vector<pid_t> processesNamed(const std::string& name) const;
    // Runs a program as the session's user in the session and waits for it. A program that the
    // user cannot reach fails the test, saying which folder keeps it out.
    ProgramOutput run(const std::vector<std::string>& argv) const;
    // What the session's programs wrote to the journal (GNOME Shell only), each entry as its
    // fields "NAME=value", one a line; entries that came since the last call.
    std::vector<std::string> journal() const;
    // Where GNOME Shell's own extensions are looked for in this session's home.
    std::filesystem::path gnomeExtensions() const;
    // Grants the program KWin's window management, as the installed hider's desktop entry does;
    // before the session starts, for KWin reads the grants then.
    static void Grant(const TempHome& home, const std::filesystem::path& program);

private:
    // Where a process of the session runs: in the test's namespaces, in new ones of its own (GNOME
    // Shell), or in those of the session.
    enum class Placement { Here, OwnNamespaces, SessionNamespaces };

    bool start(Compositor compositor);
    bool startGnomeShellServices();
    std::vector<std::string> compositorCommand(Compositor compositor) const;
    // Folders and the programs' entries index, made the user's.
    void prepareHome(Compositor compositor);
    bool waitForDisplays(Compositor compositor);
    pid_t spawn(const std::vector<std::string>& argv, const std::filesystem::path& out,
                const std::filesystem::path& err, Placement placement = Placement::Here) const;
    std::vector<std::string> environment() const;
    // Why the session's user cannot run the program, if it cannot.
    std::optional<std::string> unreachable(const std::filesystem::path& program) const;
    void handOver() const;
    void removeX11Leftovers() const;
    // Every process that the session's user runs in this runtime folder.
    std::vector<pid_t> sessionProcesses() const;

    const TempHome& home_;
    const Compositor compositorKind_;
    const GnomeShellSetup gnome_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    pid_t compositor_ = -1;
    pid_t systemBus_ = -1;
    std::string unavailable_;
    std::string waylandDisplay_;
    std::string x11Display_;
    std::string xauthority_;
    std::string sessionBus_;
    UniqueFd mountNamespace_;
    UniqueFd networkNamespace_;
    UniqueFd journal_; // the socket that stands in for the journal's
};

} // namespace lunavel::test
