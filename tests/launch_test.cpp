// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_spawn.h"
#include "support/fixtures.h"
#include "system_services.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Kind = LaunchFault;

// Items are written under apps(), and the scripts they start record what they saw in marker().
// GoogleTest builds a new fixture for each test, so each starts with its own home.
class Launch : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // Launches, waits for the program to end and gives what it recorded.
    std::string LaunchAndRead(const std::filesystem::path& item) {
        const auto launched = LaunchApplication(item, LaunchMode::Plain);
        EXPECT_TRUE(launched) << launched.error().detail;
        // A refused launch gives an empty string, so the caller's comparison fails without a pid
        // being read from an error.
        if (!launched) {
            return {};
        }
        // The marker is read after the program has ended, when its output is complete.
        EXPECT_EQ(WaitForExit(*launched), 0);
        return ReadFile(marker());
    }

    TempHome home_;
};

TEST_F(Launch, DesktopEntryRunsItsExecLineWithoutAShell) {
    // Each argument is printed with a "|" after it, so the record shows where one word ends and
    // the next begins.
    WriteScript(apps() / "bin" / "tool", "printf '%s|' \"$@\" > '" + marker().string() + "'");
    // %U vanishes because no files are passed, %c gives "My Tool" inside a single word, %k gives
    // the entry's own path and "%%" one percent sign. Single quotes do not group here, so '$(touch
    // pwned)' splits at its blank into two words, and ";ls" is plain text.
    WriteDesktopEntry(apps() / "tool.desktop",
                      "\"" + (apps() / "bin" / "tool").string() +
                          "\" %U --name=%c \"two words\" '$(touch pwned)' ;ls 100%% %k",
                      "Name=My Tool\n");
    EXPECT_EQ(LaunchAndRead(apps() / "tool.desktop"),
              "--name=My Tool|two words|'$(touch|pwned)'|;ls|100%|" +
                  (apps() / "tool.desktop").string() + "|");
    // A shell would have run the touch, leaving this file in the current folder.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// Two searches are covered: a bare name is found through PATH, and a name with a slash,
// "sub/local", is found from the entry's Path folder. Both programs must also run in that folder.
TEST_F(Launch, FindsTheProgramInPathAndHonoursTheWorkingFolder) {
    WriteScript(home_.root() / "bin" / "where", "pwd > '" + marker().string() + "'");
    home_.setEnv("PATH", (home_.root() / "bin").string() + ":/usr/bin:/bin");
    std::filesystem::create_directories(home_.root() / "work dir");
    WriteDesktopEntry(apps() / "where.desktop", "where",
                      "Path=" + (home_.root() / "work dir").string() + "\n");
    EXPECT_EQ(LaunchAndRead(apps() / "where.desktop"), (home_.root() / "work dir").string() + "\n");

    // Both launches record the same text, so a marker left from the first would let the second
    // pass without running.
    std::filesystem::remove(marker());
    WriteScript(home_.root() / "work dir" / "sub" / "local", "pwd > '" + marker().string() + "'");
    WriteDesktopEntry(apps() / "local.desktop", "sub/local",
                      "Path=" + (home_.root() / "work dir").string() + "\n");
    EXPECT_EQ(LaunchAndRead(apps() / "local.desktop"), (home_.root() / "work dir").string() + "\n");
}

TEST_F(Launch, ExecutableWithShellMetacharactersInItsPathRunsAsAPlainPath) {
    // The folder's name holds blanks, quotes, a substitution, a pipe and redirections. "ran 0"
    // shows that the path stayed whole and that no piece of it became an argument.
    const auto hostile = apps() / "a;b $(touch x) `id` | & > < 'q' \"dq\"" / "run me";
    WriteScript(hostile, "echo \"ran $#\" > '" + marker().string() + "'");
    EXPECT_EQ(LaunchAndRead(hostile), "ran 0\n");
    // The folder above is the one entry expected here. Anything whose name starts with another
    // letter would come from a part of the path that was carried out.
    for (const auto& entry : std::filesystem::directory_iterator(apps())) {
        EXPECT_EQ(entry.path().filename().string().front(), 'a') << entry.path();
    }
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(Launch, StartsDetachedInItsOwnSessionWithStdinFromDevNull) {
    // exec replaces the script with sleep, so the pid under test and the one signalled below is
    // that of the sleeping program itself.
    WriteScript(apps() / "sleeper", "exec sleep 30");
    const auto launched = LaunchApplication(apps() / "sleeper", LaunchMode::Hidden);
    ASSERT_TRUE(launched);
    // A session id equal to the pid means the program leads its own session, so it is not tied to
    // the session the test runs in.
    EXPECT_EQ(::getsid(*launched), *launched);
    EXPECT_NE(::getsid(*launched), ::getsid(0));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(*launched) + "/fd/0"),
              "/dev/null");
    ::kill(*launched, SIGTERM);
    // Collects the program after SIGTERM. Its status is not compared with 0, since a signal ended
    // it.
    WaitForExit(*launched);
}

// Each item below has one reason to be refused, and the table ties it to a fault kind and a piece
// of the message. Setting up all files first lets the cases share them, as plain.txt serves three.
TEST_F(Launch, RefusalsNameThePathAndTheReason) {
    WriteFile(apps() / "plain.txt", "text");
    WriteScript(apps() / "no-exec-bit", "true");
    // Replaces the whole mode, which takes away the execute bit and leaves the file readable.
    std::filesystem::permissions(apps() / "no-exec-bit", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
    WriteFile(apps() / "link.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org\n");
    WriteFile(apps() / "noexec.desktop", "[Desktop Entry]\nType=Application\nName=X\n");
    WriteFile(apps() / "nogroup.desktop", "Type=Application\nExec=true\n");
    WriteDesktopEntry(apps() / "tryexec.desktop", "true", "TryExec=lunavel-no-such-program\n");
    WriteDesktopEntry(apps() / "missing-program.desktop", "lunavel-no-such-program --x");
    WriteDesktopEntry(apps() / "quote.desktop", "\"true");
    WriteDesktopEntry(apps() / "code.desktop", "true %z");
    WriteDesktopEntry(apps() / "nopath.desktop", "true", "Path=/lunavel/no/such/folder\n");
    // Each link names the other, relative to apps(), so following either one ends in the system's
    // error for too many links.
    std::filesystem::create_directory_symlink("loop-b", apps() / "loop-a");
    std::filesystem::create_directory_symlink("loop-a", apps() / "loop-b");
    WriteDesktopEntry(apps() / "looping-path.desktop", "true",
                      "Path=" + (apps() / "loop-a").string() + "\n");
    // 5001 characters exceed what Linux takes for a path, so the system refuses the name itself
    // before it can say that the folder is absent.
    const std::string longFolder = "/" + std::string(5000, 'x');
    WriteDesktopEntry(apps() / "long-path.desktop", "true", "Path=" + longFolder + "\n");
    WriteDesktopEntry(apps() / "file-path.desktop", "true",
                      "Path=" + (apps() / "plain.txt").string() + "\n");
    WriteDesktopEntry(apps() / "relative-path.desktop", "true", "Path=bin\n");
    WriteDesktopEntry(apps() / "relative-tryexec.desktop", "true", "TryExec=bin/true\n");
    WriteDesktopEntry(apps() / "relative-exec.desktop", "bin/true --x");
    // The length is given because the zero bytes would end a C string early: 1 + 3 + 3 = 7. The
    // literal is split after \x7f because the E of ELF would otherwise be read as another hex
    // digit.
    WriteFile(apps() / "binary.desktop", std::string("\x7f"
                                                     "ELF\0\0\0",
                                                     7));

    const struct {
        std::string item;
        Kind kind;
        std::string mentions;
    } cases[] = {
        {"", Kind::EmptyPath, "no path"},
        {(apps() / "gone.desktop").string(), Kind::NotFound, "does not exist"},
        {(apps() / "plain.txt/below").string(), Kind::NotFound, "does not exist"},
        {apps().string(), Kind::NotApplication, "folder"},
        {(apps() / "plain.txt").string(), Kind::NotExecutable, "permission"},
        {(apps() / "no-exec-bit").string(), Kind::NotExecutable, "permission"},
        {(apps() / "link.desktop").string(), Kind::NotApplication, "Type"},
        {(apps() / "noexec.desktop").string(), Kind::NotApplication, "Exec"},
        {(apps() / "nogroup.desktop").string(), Kind::NotApplication, "[Desktop Entry]"},
        {(apps() / "binary.desktop").string(), Kind::NotApplication, "[Desktop Entry]"},
        {(apps() / "tryexec.desktop").string(), Kind::ProgramNotFound, "lunavel-no-such-program"},
        {(apps() / "missing-program.desktop").string(), Kind::ProgramNotFound,
         "lunavel-no-such-program"},
        {(apps() / "quote.desktop").string(), Kind::InvalidExec, "quote"},
        {(apps() / "code.desktop").string(), Kind::InvalidExec, "%z"},
        {(apps() / "nopath.desktop").string(), Kind::WorkingFolder, "/lunavel/no/such/folder"},
        {(apps() / "looping-path.desktop").string(), Kind::WorkingFolder,
         "cannot be used: Too many levels of symbolic links"},
        {(apps() / "long-path.desktop").string(), Kind::WorkingFolder, "File name too long"},
        {(apps() / "file-path.desktop").string(), Kind::WorkingFolder, "it is not a folder"},
        {"bin/true", Kind::RelativePath, "not an absolute path"},
        {(apps() / "relative-path.desktop").string(), Kind::RelativePath, "\"bin\", which is not"},
        {(apps() / "relative-tryexec.desktop").string(), Kind::RelativePath, "\"bin/true\""},
        {(apps() / "relative-exec.desktop").string(), Kind::RelativePath, "\"bin/true\""},
    };
    // The text must hold the item as it was passed as well as the reason. IsApplication has to
    // refuse the same items, so the check and the launch cannot drift apart.
    for (const auto& c : cases) {
        const auto launched = LaunchApplication(c.item, LaunchMode::Plain);
        ASSERT_FALSE(launched) << c.item;
        EXPECT_EQ(launched.error().kind, c.kind) << c.item;
        const auto text = launched.error().detail;
        EXPECT_NE(text.find(c.item), std::string::npos) << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        EXPECT_FALSE(IsApplication(c.item)) << c.item;
    }
}

TEST_F(Launch, ExecFailureCarriesTheSystemText) {
    // Executable bit set, but nothing the kernel can run.
    WriteFile(apps() / "garbage", "\x01\x02\x03 not a program");
    // With the execute bit set the file passes the permission check, so the failure comes from
    // exec itself. execvp would hand such a file to /bin/sh; the error expected here shows that no
    // shell is tried.
    std::filesystem::permissions(apps() / "garbage", std::filesystem::perms::owner_all);
    WriteDesktopEntry(apps() / "garbage.desktop", (apps() / "garbage").string());
    const auto launched = LaunchApplication(apps() / "garbage.desktop", LaunchMode::Plain);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().kind, Kind::ExecFailed);
    EXPECT_NE(launched.error().detail.find("Exec format error"), std::string::npos)
        << launched.error().detail;
}

// A Terminal=true entry runs in the person's terminal, found as the desktops' launchers find it,
// with the command as words after the option that terminal takes; recording scripts stand for the
// terminals.
TEST_F(Launch, TerminalEntriesRunInThePersonsTerminal) {
    const auto bin = home_.root() / "bin";
    // The tool has to exist so that the entry is a valid one, but the recording terminals do not
    // run it.
    WriteScript(bin / "tool", "exit 0");
    const auto folder = home_.root() / "work dir";
    std::filesystem::create_directories(folder);
    WriteDesktopEntry(apps() / "vi.desktop", "tool \"two words\" %U ';ls'",
                      "Terminal=true\nPath=" + folder.string() + "\n");
    // PATH holds this folder alone, so a terminal installed on the machine cannot be picked. The
    // recording scripts manage with printf and pwd, which shells have built in.
    home_.setEnv("PATH", bin.string());
    const auto recorded = "pwd: " + folder.string() + "|";

    // `runs` is the expected terminal followed by the option it takes before a command, if it
    // takes one. The losing terminals are installed too, so a case shows which one is preferred;
    // nullopt stands for no TERMINAL choice.
    const struct {
        const char* what;
        std::vector<std::string> installed;
        std::optional<std::string> terminalVariable;
        std::string runs;
    } cases[] = {
        {"TERMINAL first", {"x-terminal-emulator", "xterm", "myterm"}, "myterm", "myterm|-e|"},
        {"TERMINAL as a path",
         {"x-terminal-emulator", "gnome-terminal"},
         (bin / "gnome-terminal").string(),
         "gnome-terminal|--|"},
        {"TERMINAL naming a terminal that takes the command alone",
         {"kitty", "xterm"},
         "kitty",
         "kitty|"},
        {"TERMINAL naming nothing installed",
         {"x-terminal-emulator", "xterm"},
         "no-such-term",
         "x-terminal-emulator|-e|"},
        {"TERMINAL as a relative path",
         {"x-terminal-emulator", "xterm"},
         "bin/xterm",
         "x-terminal-emulator|-e|"},
        {"Debian's alternative",
         {"xterm", "x-terminal-emulator", "gnome-terminal"},
         std::nullopt,
         "x-terminal-emulator|-e|"},
        {"GNOME's before the others",
         {"xterm", "konsole", "gnome-terminal"},
         std::nullopt,
         "gnome-terminal|--|"},
        {"MATE's", {"xterm", "mate-terminal"}, std::nullopt, "mate-terminal|-x|"},
        {"Xfce's", {"xfce4-terminal", "xterm"}, std::nullopt, "xfce4-terminal|-x|"},
        {"KDE's", {"konsole", "xterm"}, std::nullopt, "konsole|-e|"},
        {"the terminal chooser",
         {"xdg-terminal-exec", "xterm"},
         std::nullopt,
         "xdg-terminal-exec|"},
        {"xterm", {"xterm"}, std::nullopt, "xterm|-e|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& name : c.installed) {
            // Records the working folder, the script's own name without its folders, then each
            // argument. The kitty case gives "pwd: …/work dir|kitty|tool|two words|';ls'|": the
            // command arrives as separate words, with %U gone.
            WriteScript(bin / name, "printf '%s|' \"pwd: $(pwd)\" \"${0##*/}\" \"$@\" > '" +
                                        marker().string() + "'");
        }
        home_.setEnv("TERMINAL", c.terminalVariable);
        std::filesystem::remove(marker());
        EXPECT_EQ(LaunchAndRead(apps() / "vi.desktop"),
                  recorded + c.runs + "tool|two words|';ls'|");
        // The next case must find just its own terminals, and after the last case none may be left
        // for the check below.
        for (const auto& name : c.installed) {
            std::filesystem::remove(bin / name);
        }
    }

    // TERMINAL names a program that is no longer in PATH, so neither the variable nor the search
    // finds one, and the launch has to say so.
    home_.setEnv("TERMINAL", "xterm");
    const auto launched = LaunchApplication(apps() / "vi.desktop", LaunchMode::Plain);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error().kind, Kind::NoTerminal);
    EXPECT_EQ(launched.error().detail,
              "\"" + (apps() / "vi.desktop").string() +
                  "\" runs in a terminal, and no terminal program was found: name one in the "
                  "TERMINAL variable, or install one such as xterm.");
}

// The processes whose real user is `uid`: what its process limit counts.
std::size_t ProcessesOf(uid_t uid) {
    // The first number after "Uid:" is the real user. The newline before and the tab after make
    // the match exact, so uid 65 does not match 65534.
    const auto realUid = "\nUid:\t" + std::to_string(uid) + "\t";
    std::size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const auto name = entry.path().filename().string();
        // The folders in /proc named by a number are the processes. The cast is needed because
        // isdigit is undefined for negative char values.
        if (std::isdigit(static_cast<unsigned char>(name.front())) != 0 &&
            ReadFile(entry.path() / "status").find(realUid) != std::string::npos) {
            ++count;
        }
    }
    return count;
}

// Tells whether a system call starts a process. The C library may use any of these for fork or
// posix_spawn, and some architectures have no fork or vfork call, hence the condition.
bool IsFork(long call) {
#ifdef SYS_fork
    if (call == SYS_fork || call == SYS_vfork) {
        return true;
    }
#endif
    return call == SYS_clone || call == SYS_clone3;
}

void Report(int to, const std::string& text) {
    [[maybe_unused]] const auto written = ::write(to, text.data(), text.size());
}

// The child's side: become `user`, start processes until the user's process limit refuses one,
// let the test trace the rest, launch the item and say how it went.
[[noreturn]] void LaunchAsBurstingUser(const std::filesystem::path& item, const passwd& user,
                                       rlim_t processLimit, int report) {
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    // Each process of the burst goes as soon as it ends, as under a session's own reaper.
    ::signal(SIGCHLD, SIG_IGN);
    const rlimit limit{processLimit, processLimit};
    // The order matters: groups and group id must be set while the process is still root, since
    // setuid gives up the right to change them. On failure _exit leaves without running the test
    // program's own exit handlers, and the parent reads no pid.
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.pw_gid) != 0 || ::setuid(user.pw_uid) != 0 ||
        ::setrlimit(RLIMIT_NPROC, &limit) != 0) {
        ::_exit(2);
    }
    std::vector<pid_t> burst;
    int refusal = 0;
    // The second condition bounds the loop should the limit not be enforced for this user.
    while (refusal == 0 && burst.size() < processLimit) {
        const pid_t process = ::fork();
        // A process of the burst just occupies a place under the limit. It must never return from
        // here, or it would go on as a second launcher.
        if (process == 0) {
            for (;;) {
                ::pause();
            }
        }
        if (process < 0) {
            refusal = errno;
        } else {
            burst.push_back(process);
        }
    }
    // The parent gets the pid of one burst process to end, or -1 if fork was not refused with
    // EAGAIN. The stop that follows holds the launch back until the parent has set up its tracing.
    Report(report, std::to_string(refusal == EAGAIN && !burst.empty() ? burst.front() : -1) + "\n");
    ::raise(SIGSTOP);
    const auto launched = LaunchApplication(item, LaunchMode::Plain);
    Report(report, launched ? "started" : launched.error().detail);
    // The burst processes never exec, so they still hold the pipe's write end. Unless they are
    // killed, the parent's ReadAll would wait for an end of file that does not come.
    for (const pid_t process : burst) {
        ::kill(process, SIGKILL);
    }
    ::_exit(0);
}

// What LaunchDuringBurst hands back. If the setup fails it adds a test failure and returns this
// empty, with no outcome and no refusals.
struct BurstRun {
    std::string outcome;  // "started", or the error's text
    int refusedForks = 0; // forks of the launch refused with EAGAIN
};

// Everything the child reported, once it has gone.
std::string ReadAll(int from) {
    std::string text;
    char buffer[512];
    // Zero bytes mean that the last writer has gone. An interrupted read is tried again, and
    // another error ends the loop with what was gathered so far.
    for (ssize_t got = 0; (got = ::read(from, buffer, sizeof buffer)) != 0;) {
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    return text;
}

// Returns at a stop as well as at an end, because the child is traced, so callers test the status
// with WIFSTOPPED. An interrupted wait is repeated.
int WaitForChange(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Launches the item as `user`, whose processes a burst in the same child has brought up to its
// process limit. The test traces the launch's system calls; with `burstEnds`, one process of the
// burst ends at the first fork refused for want of a process, as a burst ends on its own. No timing
// decides the outcome: the traced child waits at each call while the test acts.
BurstRun LaunchDuringBurst(const std::filesystem::path& item, const passwd& user, bool burstEnds) {
    int ends[2];
    // Close-on-exec keeps the launched program from holding the write end, which would delay the
    // end of file until that program ends.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2 failed";
        return {};
    }
    // One place for the child and eight for its burst. If the user already has 2 processes, the
    // limit is 11: the child is the third, eight forks reach 11 and the ninth is refused.
    const auto processLimit = static_cast<rlim_t>(ProcessesOf(user.pw_uid) + 1 + 8);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        LaunchAsBurstingUser(item, user, processLimit, ends[1]);
    }
    ::close(ends[1]);
    BurstRun run;
    std::string firstLine;
    // Reads one byte at a time so as to take nothing beyond the newline. What follows is the
    // outcome, which ReadAll collects later. A child that exits early ends the loop too.
    for (char c = 0; ::read(ends[0], &c, 1) == 1 && c != '\n';) {
        firstLine += c;
    }
    const pid_t burstProcess = std::atoi(firstLine.c_str());
    int status = WaitForChange(child);
    // atoi gives 0 for an empty line and -1 for the child's own report of failure, so both land
    // here, as does a child that ended instead of stopping.
    if (burstProcess <= 0 || !WIFSTOPPED(status)) {
        ADD_FAILURE() << "no burst of processes up to the limit: " << firstLine;
        ::kill(child, SIGKILL);
        WaitForChange(child);
        ::close(ends[0]);
        return {};
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    // Kept from the entry stop to the exit stop, because the information at the exit holds the
    // result but not the number of the call.
    long call = -1;
    int pendingSignal = 0;
    bool traced = true;
    // Each turn lets the child run to its next system call entry or exit. The first resumes it
    // from its SIGSTOP with no signal to deliver. The loop ends when the child exits or is
    // detached.
    while (traced) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, pendingSignal);
        pendingSignal = 0;
        status = WaitForChange(child);
        if (!WIFSTOPPED(status)) {
            break;
        }
        // PTRACE_O_TRACESYSGOOD adds 0x80 to the stops made by system calls. Any other stop is a
        // signal on its way to the child, passed on with the next resume so that tracing does not
        // swallow it.
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            pendingSignal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info);
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call = static_cast<long>(info.entry.nr);
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT && IsFork(call) &&
                   info.exit.rval == -EAGAIN) {
            ++run.refusedForks;
            // The child is held at the return of its refused fork, so it cannot try again before a
            // place is free. If the burst lasts, it simply runs on and further refusals are
            // counted.
            if (burstEnds) {
                ::kill(burstProcess, SIGKILL);
                // kill with signal 0 fails once the process is fully gone. A zombie would still
                // count against the limit, but the child ignores SIGCHLD, so the kernel removes
                // the process at once.
                EXPECT_TRUE(WaitUntil([&] { return ::kill(burstProcess, 0) != 0; }));
                ::ptrace(PTRACE_DETACH, child, nullptr, 0);
                // After the detach the child runs freely, and this wait returns when it has
                // exited. Later forks are not counted, which is why an ending burst gives exactly
                // one refusal.
                status = WaitForChange(child);
                traced = false;
            }
        }
    }
    run.outcome = ReadAll(ends[0]);
    ::close(ends[0]);
    // Status 0 means that the child got through to its end; it leaves with 2 when it cannot take
    // on the user or the limit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return run;
}

// A burst of processes under the user's process limit makes fork fail with EAGAIN for moments:
// the launch tries again rather than fail the item. Root ignores the limit, so the launch runs as
// nobody.
TEST(LaunchUnderProcessLimit, WaitsForABurstToEndAndFailsOnlyWhenItLasts) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a launch as another user, under a process limit that "
                        "root itself ignores";
    }
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) {
        GTEST_SKIP() << "no user nobody to run the launch as";
    }
    TempHome home;
    // The item and its marker, reachable by nobody.
    std::filesystem::permissions(home.root(), std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::add);
    const auto shared = home.root() / "nobody";
    std::filesystem::create_directory(shared);
    // The launched script runs as nobody and creates its marker here, so that user needs to own
    // the folder.
    ASSERT_EQ(::chown(shared.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    const auto marker = shared / "marker";
    // Appends rather than overwrites, so an item started twice by the retries would leave two
    // lines and fail the comparison below.
    WriteScript(shared / "item", "echo ran >> '" + marker.string() + "'");

    const struct {
        const char* what;
        bool burstEnds;
        bool started;
        std::string mentions;
    } cases[] = {
        {"a burst that ends", true, true, "started"},
        {"a burst that lasts", false, false,
         "could not be started: " + (shared / "item").string() +
             ": Resource temporarily unavailable."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(marker);
        const auto run = LaunchDuringBurst(shared / "item", *nobody, c.burstEnds);
        EXPECT_NE(run.outcome.find(c.mentions), std::string::npos) << run.outcome;
        if (c.started) {
            // The place freed at the first refusal must be enough for the next try.
            EXPECT_EQ(run.refusedForks, 1);
            // The child reports that the program was started, not that it has finished, so the
            // marker may appear a little later.
            EXPECT_TRUE(WaitForFile(marker));
            EXPECT_EQ(ReadFile(marker), "ran\n");
        } else {
            // A single refusal would mean that the launch gave up at once. The item must not have
            // run in this case, so no marker may exist either.
            EXPECT_GT(run.refusedForks, 1) << "refused without trying again";
            EXPECT_FALSE(std::filesystem::exists(marker));
        }
    }
}

// The accepting side of the check whose refusals are tested above: an entry with a file code, one
// whose TryExec is an absolute path to a program that exists, and an executable file that is no
// desktop entry.
TEST_F(Launch, IsApplicationAcceptsEntriesAndExecutables) {
    WriteDesktopEntry(apps() / "ok.desktop", "true %F");
    WriteDesktopEntry(apps() / "tryexec.desktop", "true --x", "TryExec=/bin/true\n");
    WriteScript(apps() / "App.AppImage", "true");
    EXPECT_TRUE(IsApplication(apps() / "ok.desktop"));
    EXPECT_TRUE(IsApplication(apps() / "tryexec.desktop"));
    EXPECT_TRUE(IsApplication(apps() / "App.AppImage"));
}

} // namespace
} // namespace lunavel
