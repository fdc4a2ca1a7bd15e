// SPDX-License-Identifier: GPL-3.0-or-later
#include "gsettings.h"

#include "file_io.h"
#include "process_spawn.h"
#include "system_services.h"
#include "text_language.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

extern char** environ;

namespace lunavel {
namespace {

using namespace std::chrono_literals;

// gsettings answers within moments; one that hangs (a dconf service that never replies) must not
// hold the window.
constexpr auto kBound = 5s;
// Checked before each read of up to 4096 bytes, so the collected text can pass this by one read at
// most before it is given up.
constexpr std::size_t kMaxOutput = 64 * 1024;

struct Ran {
    int status = -1;
    std::string out;
};

// Reads the program's output until it closes it, within the bound.
bool ReadUntilClosed(int fd, std::string& out) {
    // One deadline for the whole output: a program that writes a little at a time does not gain a
    // new bound with each read.
    const auto end = std::chrono::steady_clock::now() + kBound;
    char buffer[4096];
    while (out.size() <= kMaxOutput) {
        // Rounded up, so that a last fraction of a millisecond still counts as 1 rather than as no
        // time left.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) == 0) {
            return false;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the output, the only success; a read error leaves a text that may be
        // cut short.
        if (got <= 0) {
            return got == 0;
        }
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return false;
}

// Fails only when the program cannot be found or started. Once it has started, the caller gets a
// Ran even when reading broke off, and has to look at its status before using the text.
Result<Ran> RunGSettings(const std::vector<std::string>& words) {
    const auto program = FindProgram("gsettings");
    if (!program) {
        return Failure(Localized({"gsettings is not installed", "gsettings n'est pas installé"}));
    }
    int ends[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that adddup2 makes as its
    // standard output does not carry the flag and stays open.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return Failure(
            Localized({"cannot run gsettings: %1", "impossible de lancer gsettings : %1"},
                      {ErrnoText(errno)}));
    }
    UniqueFd reading(ends[0]);
    UniqueFd writing(ends[1]);
    SpawnFileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(actions.get(), writing.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{program->string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const auto args = ExecArguments(argv);
    pid_t child = -1;
    if (const int error = SpawnWhenProcessesAllow(child, program->c_str(), actions.get(), nullptr,
                                                  args.data(), environ);
        error != 0) {
        return Failure(
            Localized({"cannot run gsettings: %1", "impossible de lancer gsettings : %1"},
                      {ErrnoText(error)}));
    }
    // Only the child's copy stays open, so that its end is the end of the output.
    writing.reset();
    Ran ran;
    // Killed before the wait below, which could otherwise last as long as a program that hangs or
    // is blocked writing to a full pipe.
    if (!ReadUntilClosed(reading.get(), ran.out)) {
        ::kill(child, SIGKILL);
    }
    ran.status = WaitForExit(child);
    return ran;
}

} // namespace

Result<std::string> ReadSetting(const std::string& schema, const std::string& key) {
    const auto ran = RunGSettings({"get", schema, key});
    if (!ran) {
        return ran.error();
    }
    if (ran->status != 0) {
        return Failure(Localized(
            {"gsettings cannot read %1 %2", "gsettings ne peut pas lire %1 %2"}, {schema, key}));
    }
    std::string value = ran->out;
    // The output ends with a newline, and ParseStringList accepts a list only when ']' is its last
    // character.
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
        value.pop_back();
    }
    return value;
}

// The value travels as a single argument with no shell between, so it needs the quoting of
// GVariant text, as FormatStringList writes it, and no other.
Status WriteSetting(const std::string& schema, const std::string& key, const std::string& value) {
    const auto ran = RunGSettings({"set", schema, key, value});
    if (!ran) {
        return ran.error();
    }
    if (ran->status != 0) {
        return Failure(
            Localized({"gsettings cannot change %1 %2", "gsettings ne peut pas modifier %1 %2"},
                      {schema, key}));
    }
    return {};
}

std::optional<std::vector<std::string>> ParseStringList(std::string_view text) {
    // GVariant text puts the type before an empty array, whose elements cannot show it: "@as []"
    // becomes "[]" and gives an empty list, not nullopt.
    if (text.starts_with("@as ")) {
        text.remove_prefix(4);
    }
    if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
        return std::nullopt;
    }
    std::vector<std::string> strings;
    std::size_t at = 1;
    const auto skipBlanks = [&] {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
    };
    skipBlanks();
    while (at < text.size() - 1) {
        const char quote = text[at];
        if (quote != '\'' && quote != '"') {
            return std::nullopt;
        }
        std::string value;
        // A backslash takes the next character along, so an escaped quote does not end the string:
        // 'it\'s' gives it's.
        for (++at; at < text.size() && text[at] != quote; ++at) {
            if (text[at] == '\\' && at + 1 < text.size()) {
                ++at;
            }
            value += text[at];
        }
        // The quote was never closed. Past this check the closing ']' still lies ahead, which
        // keeps text[at] below within the text.
        if (at >= text.size() - 1) {
            return std::nullopt;
        }
        strings.push_back(std::move(value));
        ++at;
        skipBlanks();
        // After a string comes a comma or the final ']'; "['a' 'b']" is refused here.
        if (text[at] == ',') {
            ++at;
            skipBlanks();
        } else if (at != text.size() - 1) {
            return std::nullopt;
        }
    }
    return strings;
}

// Writes what ParseStringList reads back as the same strings: a and it's become ['a', 'it\'s'].
std::string FormatStringList(const std::vector<std::string>& strings) {
    std::string text = "[";
    for (const auto& value : strings) {
        // Anything beyond the opening bracket means a string came before; even an empty one has
        // added its two quotes.
        text += text.size() > 1 ? ", '" : "'";
        for (const char c : value) {
            if (c == '\\' || c == '\'') {
                text += '\\';
            }
            text += c;
        }
        text += '\'';
    }
    return text + "]";
}

} // namespace lunavel
