// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace lunavel::test {

// A temporary HOME with its own XDG folders and an English locale, set in the environment for the
// life of the object and removed afterwards, so that no test touches the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path home() const { return root_ / "home"; }
    std::filesystem::path configHome() const { return home() / ".config"; }
    std::filesystem::path itemFile() const { return configHome() / "lunavel.xql"; }
    // XDG_RUNTIME_DIR, private as a session's is.
    std::filesystem::path runtime() const { return root_ / "runtime"; }

    // Sets or unsets a variable until the object dies.
    void setEnv(const std::string& name, const std::optional<std::string>& value);

private:
    std::filesystem::path root_;
    std::map<std::string, std::optional<std::string>> saved_;
};

void WriteFile(const std::filesystem::path& path, const std::string& contents);
std::string ReadFile(const std::filesystem::path& path);

// The names in the folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder);

// An executable shell script with that body after the #! line.
void WriteScript(const std::filesystem::path& path, const std::string& body);

// A script that appends "<pid> <args...>" to `marker` each time it runs.
void WriteMarkerScript(const std::filesystem::path& path, const std::filesystem::path& marker);

// A desktop entry of an application with that Exec line (already escaped as the file needs it).
void WriteDesktopEntry(const std::filesystem::path& path, const std::string& exec,
                       const std::string& extraLines = {});

// Checks the condition every 10 ms until it holds; false when the deadline passes first.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds deadline = std::chrono::seconds(15)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The kernel's largest pid, after which pids start again from the bottom.
long PidMax();

// Sorts (pid, value) pairs into the order the processes started. Pids rise in start order but
// wrap at PidMax(): the programs of one run start within moments, so pids more than half the range
// apart mean that the smaller ones came after the wrap.
template <typename Value> void SortByStartOrder(std::vector<std::pair<long, Value>>& started) {
    if (started.empty()) {
        return;
    }
    const auto [lowest, highest] = std::ranges::minmax(started, {}, &std::pair<long, Value>::first);
    const bool wrapped = highest.first - lowest.first > PidMax() / 2;
    const auto order = [wrapped](long pid) {
        return wrapped && pid < PidMax() / 2 ? pid + PidMax() : pid;
    };
    std::ranges::stable_sort(started, {},
                             [&order](const auto& entry) { return order(entry.first); });
}

// The names that marker scripts recorded in `marker`, ordered by pid: the order in which they
// started. Waits until there are `expected` of them, or 10 s.
std::vector<std::string> NamesInStartOrder(const std::filesystem::path& marker,
                                           std::size_t expected);

// Waits until the file exists and is not empty; false after the deadline.
bool WaitForFile(const std::filesystem::path& path,
                 std::chrono::milliseconds deadline = std::chrono::seconds(10));

struct ProgramOutput {
    int status = -1;
    std::string out;
    std::string err;
};

// Starts a program (no shell) with stdin from /dev/null and its output into those files; gives
// its pid.
int StartProgram(const std::vector<std::string>& argv, const std::filesystem::path& out,
                 const std::filesystem::path& err);

// The exit status of the child once it has ended (-1 for a signal), reaped; nothing when it still
// runs at the deadline, after which it is killed and reaped.
std::optional<int> WaitForExitWithin(pid_t child, std::chrono::milliseconds deadline);

// Generous: every program that the tests run ends within moments. One that hangs (a launcher whose
// message box waits for a person) fails its test with a message instead of holding it.
inline constexpr auto kProgramDeadline = std::chrono::seconds(60);

// Waits for a started program and collects what it wrote into those files; the status is -1 and
// the error output says so when it does not end by kProgramDeadline, after which it is killed.
ProgramOutput FinishProgram(pid_t child, const std::string& name, const std::filesystem::path& out,
                            const std::filesystem::path& err);

// Runs a program (no shell) with stdin from /dev/null and collects what it prints, as
// FinishProgram does.
ProgramOutput RunProgram(const std::vector<std::string>& argv);

} // namespace lunavel::test
