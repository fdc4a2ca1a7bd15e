// SPDX-License-Identifier: GPL-3.0-or-later
// Each launched program in a systemd scope of its own, with a real systemd user manager: the
// launcher started from the unit that systemd's generator makes of the wizard's entry, and the
// backend's launch that the main window's double click uses.
#include "file_io.h"
#include "item_file.h"
#include "scopes.h"
#include "support/fixtures.h"
#include "support/user_manager.h"
#include "system_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

constexpr const char* kLauncherUnit = "app-lnvlauncher@autostart.service";
constexpr const char* kSystemdRun = "/usr/bin/systemd-run";

// Each line "<pid> <name>" that the programs recorded.
std::map<std::string, pid_t> StartedPrograms(const std::filesystem::path& marker,
                                             std::size_t expected) {
    std::map<std::string, pid_t> started;
    WaitUntil([&] {
        started.clear();
        std::istringstream lines(ReadFile(marker));
        pid_t pid = 0;
        for (std::string name; lines >> pid >> name;) {
            started[name] = pid;
        }
        return started.size() >= expected;
    });
    return started;
}

std::string ScopeOf(pid_t program) {
    const auto group = CgroupOf(program);
    return group.substr(group.rfind('/') + 1);
}

// systemd-run --user: a command run by the manager in a unit of its own with these options, its
// output piped here.
ProgramOutput RunUnderManager(const std::vector<std::string>& options,
                              const std::vector<std::string>& command) {
    std::vector<std::string> argv{kSystemdRun, "--user", "--quiet",
                                  "--wait",    "--pipe", "--collect"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), command.begin(), command.end());
    return RunProgram(argv);
}

// The launcher's unit ends once it has gone and its cgroup is empty: once the manager has moved
// each program into its scope.
bool LauncherUnitEnded() {
    return WaitUntil([] {
        return UserManager::Systemctl({"is-active", kLauncherUnit}).out == "inactive\n";
    });
}

class SessionScopes : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto why = UserManager::Unavailable()) {
            GTEST_SKIP() << *why;
        }
    }

    // A program that records its pid and a word that names it, then stays.
    std::filesystem::path Program(const std::string& file, const std::string& word) {
        const auto program = apps() / file;
        WriteScript(program,
                    "echo \"$$ " + word + "\" >> '" + marker().string() + "'; exec sleep 300");
        return program;
    }

    // A program that records its pid and a word that names it, then ends.
    std::filesystem::path QuickProgram(const std::string& file, const std::string& word) {
        const auto program = apps() / file;
        WriteScript(program, "echo \"$$ " + word + "\" >> '" + marker().string() + "'");
        return program;
    }

    // The wizard's entry for the launcher, read by systemd's generator as the manager starts.
    void RegisterLauncher() {
        const auto inserted = InsertLoginItem(OpenLoginItemsList(), "Lunavel: open my applications",
                                              LUNAVEL_LNVLAUNCHER);
        ASSERT_TRUE(inserted) << inserted.error().detail;
    }

    void StartManager() {
        manager_.emplace(home_);
        ASSERT_EQ(manager_->failure(), "");
    }

    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }
    std::filesystem::path applications() const {
        return home_.home() / ".local" / "share" / "applications";
    }

    TempHome home_;
    std::optional<UserManager> manager_;
};

TEST_F(SessionScopes, TheLaunchersUnitStartsEachProgramInAScopeOfItsOwn) {
    const auto tool = Program("Plain Tool", "tool");
    WriteDesktopEntry(applications() / "org.example.Two-App.desktop",
                      "\"" + Program("two", "two").string() + "\"");
    ASSERT_TRUE(WriteItemFile(
        {{"Plain tool", tool.string(), false},
         {"Zwei – App", (applications() / "org.example.Two-App.desktop").string(), false}}));
    RegisterLauncher();
    StartManager();

    const auto started = UserManager::Systemctl({"start", kLauncherUnit});
    ASSERT_EQ(started.status, 0) << started.err;
    auto programs = StartedPrograms(marker(), 2);
    ASSERT_EQ(programs.size(), 2u);
    ASSERT_TRUE(LauncherUnitEnded());

    const struct {
        const char* name;
        std::string scope;
        std::string description;
    } expected[] = {
        {"tool", R"(app-lunavel-Plain\\x20Tool-[0-9a-f]{16}\.scope)", "Plain tool"},
        {"two", R"(app-lunavel-org\.example\.Two\\x2dApp-[0-9a-f]{16}\.scope)", "Zwei – App"},
    };
    for (const auto& program : expected) {
        SCOPED_TRACE(program.description);
        const pid_t pid = programs[program.name];
        const auto group = CgroupOf(pid);
        EXPECT_NE(group.find("/user@0.service/app.slice/"), std::string::npos) << group;
        EXPECT_TRUE(std::regex_match(ScopeOf(pid), std::regex(program.scope))) << group;
        const auto shown = UserManager::Systemctl(
            {"show", "--property=Description,Slice,CollectMode,PartOf,After", ScopeOf(pid)});
        EXPECT_NE(shown.out.find("Description=" + program.description + "\n"), std::string::npos)
            << shown.out;
        for (const char* property : {"Slice=app.slice\n", "CollectMode=inactive-or-failed\n",
                                     "PartOf=graphical-session.target\n"}) {
            EXPECT_NE(shown.out.find(property), std::string::npos) << shown.out;
        }
        EXPECT_TRUE(std::regex_search(shown.out, std::regex("After=.*graphical-session.target")))
            << shown.out;
    }
    EXPECT_NE(ScopeOf(programs["tool"]), ScopeOf(programs["two"]));
}

// In the launcher's unit, the end of the session or a restart of the unit stops every program at
// once and kills those still at work 5 s later; in its own scope a program has its own time.
TEST_F(SessionScopes, ASlowProgramGetsItsOwnTimeToStop) {
    const auto log = home_.root() / "slow.log";
    WriteScript(apps() / "slow", "trap 'echo stopping >> " + log.string() +
                                     "; sleep 7; echo saved >> " + log.string() +
                                     "; exit 0' TERM\necho \"$$ slow\" >> '" + marker().string() +
                                     "'\nwhile :; do sleep 1; done");
    ASSERT_TRUE(WriteItemFile({{"Slow", (apps() / "slow").string(), false}}));
    // A session as a desktop's: a service that holds graphical-session.target up.
    WriteFile(home_.configHome() / "systemd" / "user" / "lunavel-test-session.service",
              "[Unit]\nBindsTo=graphical-session.target\nBefore=graphical-session.target\n"
              "[Service]\nExecStart=/bin/sleep infinity\n");
    RegisterLauncher();
    StartManager();
    ASSERT_EQ(UserManager::Systemctl({"start", "lunavel-test-session.service"}).status, 0);
    ASSERT_EQ(UserManager::Systemctl({"is-active", "graphical-session.target"}).out, "active\n");

    ASSERT_EQ(UserManager::Systemctl({"start", kLauncherUnit}).status, 0);
    const pid_t slow = StartedPrograms(marker(), 1)["slow"];
    ASSERT_GT(slow, 0);
    ASSERT_TRUE(LauncherUnitEnded());
    const auto stopped = UserManager::Systemctl({"stop", kLauncherUnit});
    EXPECT_EQ(stopped.status, 0) << stopped.err;
    EXPECT_EQ(::kill(slow, 0), 0) << "stopping the launcher's unit stopped its program";
    EXPECT_EQ(ReadFile(log), "");

    const auto ended = UserManager::Systemctl({"stop", "--no-block", "graphical-session.target"});
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_TRUE(
        WaitUntil([&] { return ReadFile(log) == "stopping\nsaved\n"; }, std::chrono::seconds(30)))
        << ReadFile(log);
}

// A failure leaves each program where it is, costs the run at most its deadline and says so in
// one line for the journal.
TEST_F(SessionScopes, AnUnreachableOrSilentBusLeavesTheProgramsWhereTheyAre) {
    ASSERT_TRUE(WriteItemFile({{"Quick", QuickProgram("quick", "quick").string(), false}}));
    StartManager();
    // A bus that takes the connection and never answers.
    const auto silent = home_.root() / "silent-bus";
    const UniqueFd listening(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    silent.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listening.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address),
              0);
    ASSERT_EQ(::listen(listening.get(), 16), 0);

    const struct {
        const char* what;
        std::filesystem::path bus;
        std::string says;
    } cases[] = {
        {"an unreachable bus", home_.root() / "no-bus",
         "cannot connect to the session bus: No such file or directory"},
        {"a silent bus", silent, "the user manager did not answer in time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(marker());
        // As in the units that systemd makes of autostart entries, the launcher's end does not
        // end the programs left in its unit: without that, the unit's end could kill the program
        // before it has written its line.
        const auto run =
            RunUnderManager({"--setenv=DBUS_SESSION_BUS_ADDRESS=unix:path=" + c.bus.string(),
                             "--property=KillMode=process"},
                            {LUNAVEL_LNVLAUNCHER});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "lnvlauncher: programs left in this unit, not in scopes of their own: " +
                               c.says + "\n");
        EXPECT_EQ(StartedPrograms(marker(), 1).size(), 1u);
    }
}

// The child's side: under the manager, ask for the scopes of `first` and of a program that stays,
// wait as long as it takes for the answers, and report the outcome and where the staying program
// ended up.
[[noreturn]] void PlaceBeside(const UserManager& manager, pid_t first, int report) {
    manager.Adopt(::getpid());
    const pid_t stays = ::fork();
    if (stays == 0) {
        for (;;) {
            ::pause();
        }
    }
    ProgramScopes scopes;
    scopes.Place(first, "/opt/first.desktop", "First");
    scopes.Place(stays, "/opt/stays.desktop", "Stays");
    const auto answered = scopes.Finish(std::chrono::seconds(60));
    // The answer comes once the scope's job is queued; the move follows.
    WaitUntil([stays] { return CgroupOf(stays).find("/app-lunavel-") != std::string::npos; },
              std::chrono::seconds(5));
    const auto text = (answered ? std::string("answered") : answered.error().detail) + "\n" +
                      ScopeOf(stays) + "\n";
    [[maybe_unused]] const auto written = ::write(report, text.data(), text.size());
    ::kill(stays, SIGKILL);
    WaitForExit(stays);
    ::_exit(0);
}

// What the child reported: its outcome and the scope of the staying program.
std::vector<std::string> ReportOf(const UserManager& manager, pid_t first) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        PlaceBeside(manager, first, ends[1]);
    }
    ::close(ends[1]);
    std::string text;
    char buffer[512];
    for (ssize_t got = 0; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ends[0]);
    WaitForExit(child);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A program that has ended before its scope is asked for (it handed its work to another process,
// or failed at once) has nothing to move, and is no failure: the programs after it still get
// theirs. A real refusal is one.
TEST_F(SessionScopes, AnEndedProgramIsNoFailureARefusalIs) {
    StartManager();
    // Ended and reaped: the manager knows no such process.
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(WaitForExit(ended), 0);

    const auto afterEnded = ReportOf(*manager_, ended);
    ASSERT_EQ(afterEnded.size(), 2u);
    EXPECT_EQ(afterEnded[0], "answered");
    EXPECT_TRUE(
        std::regex_match(afterEnded[1], std::regex(R"(app-lunavel-stays-[0-9a-f]{16}\.scope)")))
        << afterEnded[1];

    // The system's first process is the manager's to refuse.
    const auto afterRefusal = ReportOf(*manager_, 1);
    ASSERT_EQ(afterRefusal.size(), 2u);
    EXPECT_TRUE(afterRefusal[0].starts_with("the user manager refused a scope: "))
        << afterRefusal[0];
}

// The main window's double click goes through the same launch: its program leaves the unit of
// the process that launched it, and outlives it.
TEST_F(SessionScopes, ADoubleClickStartsItsProgramInAScopeOfItsOwn) {
    const auto entry = applications() / "clicked.desktop";
    WriteDesktopEntry(entry, "\"" + Program("clicked", "clicked").string() + "\"",
                      "Name=Clicked App\n");
    StartManager();

    // Its unit ends once its cgroup is empty, as the launcher's does, rather than kill what is
    // left there when the launching process ends.
    const auto run = RunUnderManager({"--property=ExitType=cgroup"},
                                     {LUNAVEL_LAUNCH_APPLICATION, entry.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const pid_t clicked = std::atoi(run.out.c_str());
    ASSERT_GT(clicked, 0) << run.out;
    ASSERT_EQ(StartedPrograms(marker(), 1)["clicked"], clicked);
    EXPECT_EQ(::kill(clicked, 0), 0) << "ended with the unit that launched it";
    EXPECT_TRUE(std::regex_match(ScopeOf(clicked),
                                 std::regex(R"(app-lunavel-clicked-[0-9a-f]{16}\.scope)")))
        << CgroupOf(clicked);
    EXPECT_NE(UserManager::Systemctl({"show", "--property=Description", ScopeOf(clicked)})
                  .out.find("Description=Clicked App\n"),
              std::string::npos);
}

// libsystemd is loaded under a user manager only: elsewhere the launcher loads libc alone.
TEST_F(SessionScopes, LoadsSystemdsLibraryOnlyUnderAUserManager) {
    ASSERT_TRUE(WriteItemFile({{"Quick", QuickProgram("quick", "quick").string(), false}}));
    StartManager();

    const auto under = RunUnderManager({"--setenv=LD_DEBUG=files"}, {LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(under.status, 0);
    EXPECT_NE(under.err.find("file=libsystemd.so.0"), std::string::npos) << under.err;

    home_.setEnv("LD_DEBUG", "files");
    const auto outside = RunProgram({LUNAVEL_LNVLAUNCHER});
    home_.setEnv("LD_DEBUG", std::nullopt);
    EXPECT_EQ(outside.status, 0);
    EXPECT_NE(outside.err.find("file=libc.so.6"), std::string::npos) << outside.err;
    EXPECT_EQ(outside.err.find("libsystemd"), std::string::npos) << outside.err;
}

} // namespace
} // namespace lunavel
