// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixtures.h"

#include "process_spawn.h"
#include "system_services.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Gives tests a private home and environment, writers for small files and scripts, and ways to run
// programs and wait for them with a deadline. TempHome changes the environment of the test process
// itself and StartProgram() passes that on, so a program started while the object lives sees its
// folders. RunProgram() chains StartProgram() and FinishProgram(), which waits through
// WaitForExitWithin() and then reads the output files. Marker scripts append their pid to a file,
// from which NamesInStartOrder() works out the order of their starts.
extern char** environ;

namespace lunavel::test {
namespace {

// What leads a program to the session of the person running the tests: their buses, user
// manager, displays, compositor, session manager and desktop. A test reaches only what it starts.
constexpr const char* kSessionVariables[] = {
    "DBUS_SESSION_BUS_ADDRESS",
    "DBUS_STARTER_ADDRESS",
    "DBUS_STARTER_BUS_TYPE",
    "AT_SPI_BUS_ADDRESS",
    "DISPLAY",
    "XAUTHORITY",
    "WAYLAND_DISPLAY",
    "WAYLAND_SOCKET",
    "SWAYSOCK",
    "I3SOCK",
    "SESSION_MANAGER",
    "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_DESKTOP",
    "XDG_SESSION_TYPE",
    "DESKTOP_SESSION",
    "GNOME_SETUP_DISPLAY",
    "KDE_FULL_SESSION",
    "KDE_SESSION_VERSION",
    "XDG_ACTIVATION_TOKEN",
    "DESKTOP_STARTUP_ID",
    "NOTIFY_SOCKET",
    // The person's Qt settings would choose another platform or style for the programs run.
    "QT_QPA_PLATFORM",
    "QT_QPA_PLATFORMTHEME",
    "QT_STYLE_OVERRIDE",
    "QT_SCALE_FACTOR",
    "QT_SCREEN_SCALE_FACTORS",
    "QT_IM_MODULE",
};

} // namespace

TempHome::TempHome() {
    // mkdtemp replaces the X's in place, so the string must be writable, and afterwards holds the
    // folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "lunavel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = pattern;
    std::filesystem::create_directories(home());
    std::filesystem::create_directory(runtime());
    // A new folder gets whatever the umask leaves to others; a runtime folder must be open to its
    // owner alone.
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
    setEnv("HOME", home().string());
    setEnv("XDG_RUNTIME_DIR", runtime().string());
    // Unset, this and the other home variables fall back to folders under HOME, which is already
    // the temporary one.
    setEnv("XDG_CONFIG_HOME", std::nullopt);
    setEnv("XDG_DATA_HOME", std::nullopt);
    // Set rather than unset: the defaults are the machine's own /etc/xdg and system data folders.
    setEnv("XDG_CONFIG_DIRS", (root_ / "etc-xdg").string());
    setEnv("XDG_DATA_DIRS", (root_ / "usr-share").string());
    setEnv("XDG_CACHE_HOME", std::nullopt);
    setEnv("XDG_STATE_HOME", std::nullopt);
    for (const char* name : kSessionVariables) {
        setEnv(name, std::nullopt);
    }
    setEnv("TERMINAL", std::nullopt);
    // English, whatever the locale of the person running the tests; a test sets LANG for French.
    setEnv("LANGUAGE", std::nullopt);
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so both must go for LANG to count.
    setEnv("LC_ALL", std::nullopt);
    setEnv("LC_MESSAGES", std::nullopt);
    setEnv("LANG", "C.UTF-8");
}

// Puts back the values from before this object, unsetting what was not set. Objects whose lives
// overlap must end in reverse order, since the later one saved the values of the earlier.
TempHome::~TempHome() {
    for (const auto& [name, value] : saved_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // Errors are dropped, because a destructor must not throw.
    std::error_code ignored;
    // A test may have taken rights away from the root folder, and remove_all needs them to empty
    // it. Only the root itself gets them back, not the folders below.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
}

void TempHome::setEnv(const std::string& name, const std::optional<std::string>& value) {
    // Only the first change saves the old value. XDG_CURRENT_DESKTOP, for example, is unset by the
    // constructor and may be set again by a test; saving at that second call would lose the value
    // to restore.
    if (!saved_.contains(name)) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

void WriteFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    // A failed open leaves the stream in error as well, so one check covers opening and writing.
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// A missing file reads as empty text. The functions that poll a marker rely on this, as it does
// not exist until the first script writes.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
}

void WriteScript(const std::filesystem::path& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body + "\n");
    // WriteFile() gives no execute permission, without which the script could not be started; this
    // makes it 0755.
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
}

void WriteMarkerScript(const std::filesystem::path& path, const std::filesystem::path& marker) {
    // $* joins the arguments with spaces, so the line does not show where one ends and the next
    // begins.
    WriteScript(path, "echo \"$$ $*\" >> '" + marker.string() + "'");
}

void WriteDesktopEntry(const std::filesystem::path& path, const std::string& exec,
                       const std::string& extraLines) {
    // Extra lines come last: the last occurrence of a key counts.
    WriteFile(path, "[Desktop Entry]\nType=Application\nName=" + path.stem().string() +
                        "\nExec=" + exec + "\n" + extraLines);
}

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds deadline) {
    return WaitUntil(
        [&path] {
            std::error_code ignored;
            // On an error file_size returns the largest value, which is above 0, so the error code
            // has to be checked too.
            return std::filesystem::file_size(path, ignored) > 0 && !ignored;
        },
        deadline);
}

long PidMax() {
    static const long pidMax = [] {
        // Text that is empty or not a number gives 0, and then the kernel's usual default of 32768
        // is used.
        const long read = std::atol(ReadFile("/proc/sys/kernel/pid_max").c_str());
        return read > 0 ? read : 32768L;
    }();
    return pidMax;
}

std::vector<std::string> NamesInStartOrder(const std::filesystem::path& marker,
                                           std::size_t expected) {
    std::vector<std::pair<long, std::string>> lines;
    WaitUntil(
        [&] {
            lines.clear();
            std::istringstream in(ReadFile(marker));
            long pid = 0;
            std::string name;
            // Reads pairs without regard to line ends, so each line must be a pid and a single
            // word: in "12 a b" the b would be read as a pid and end the loop.
            while (in >> pid >> name) {
                lines.emplace_back(pid, name);
            }
            return lines.size() >= expected;
        },
        std::chrono::seconds(10));
    SortByStartOrder(lines);
    std::vector<std::string> names;
    for (const auto& line : lines) {
        names.push_back(line.second);
    }
    return names;
}

int StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& out,
                 const std::filesystem::path& err) {
    SpawnFileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    ::posix_spawn_file_actions_addopen(actions.get(), 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    const auto args = ExecArguments(argv);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a path. It returns an error
    // number, not -1, hence the comparison with 0.
    if (::posix_spawn(&pid, args[0], actions.get(), nullptr, args.data(), environ) != 0) {
        throw std::runtime_error("cannot run " + argv.at(0));
    }
    return pid;
}

// waitpid gives 0 while the child runs, its pid once it has ended and -1 on an error; the last two
// both stop the polling. At the deadline the child is not yet reaped, so its pid cannot belong to
// another process when it is killed.
std::optional<int> WaitForExitWithin(pid_t child, std::chrono::milliseconds deadline) {
    int status = 0;
    pid_t reaped = 0;
    if (WaitUntil([&] { return (reaped = ::waitpid(child, &status, WNOHANG)) != 0; }, deadline)) {
        // The status is filled in only when the child itself was reaped, so an error gives -1 like
        // a signal.
        return reaped == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ::kill(child, SIGKILL);
    WaitForExit(child);
    return std::nullopt;
}

ProgramOutput FinishProgram(pid_t child, const std::string& name, const std::filesystem::path& out,
                            const std::filesystem::path& err) {
    const auto status = WaitForExitWithin(child, kProgramDeadline);
    ProgramOutput result{status.value_or(-1), ReadFile(out), ReadFile(err)};
    // A status of -1 alone could also mean a signal; only a missing one means the deadline passed.
    if (!status) {
        result.err += name + " did not end within " + std::to_string(kProgramDeadline.count()) +
                      " s, and was killed\n";
    }
    return result;
}

ProgramOutput RunProgram(const std::vector<std::string>& argv) {
    // Files, not pipes: programs that the run leaves behind keep a pipe open, never a file.
    std::string pattern = (std::filesystem::temp_directory_path() / "lunavel-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    const std::filesystem::path folder = pattern;
    auto result = FinishProgram(StartProgram(argv, folder / "out", folder / "err"), argv.front(),
                                folder / "out", folder / "err");
    // The output is already copied into the result. A program left behind can go on writing to its
    // open file after the name is gone.
    std::filesystem::remove_all(folder);
    return result;
}

} // namespace lunavel::test
