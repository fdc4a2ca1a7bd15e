// SPDX-License-Identifier: GPL-3.0-or-later
#include "process_spawn.h"
#include "support/fixtures.h"
#include "system_services.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Kind = LaunchError::Kind;

class Launch : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }
    std::filesystem::path marker() const { return home_.root() / "marker"; }

    // Launches, waits for the program to end and gives what it recorded.
    std::string LaunchAndRead(const std::filesystem::path& item) {
        const auto launched = LaunchApplication(item, kLaunchPlain);
        EXPECT_TRUE(launched) << (launched.error ? ErrorDescription(*launched.error) : "");
        if (!launched) {
            return {};
        }
        EXPECT_EQ(WaitForExit(launched.pid), 0);
        return ReadFile(marker());
    }

    TempHome home_;
};

TEST_F(Launch, DesktopEntryRunsItsExecLineWithoutAShell) {
    WriteScript(apps() / "bin" / "tool", "printf '%s|' \"$@\" > '" + marker().string() + "'");
    WriteDesktopEntry(apps() / "tool.desktop",
                      "\"" + (apps() / "bin" / "tool").string() +
                          "\" %U --name=%c \"two words\" '$(touch pwned)' ;ls 100%% %k",
                      "Name=My Tool\n");
    EXPECT_EQ(LaunchAndRead(apps() / "tool.desktop"),
              "--name=My Tool|two words|'$(touch|pwned)'|;ls|100%|" +
                  (apps() / "tool.desktop").string() + "|");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(Launch, FindsTheProgramInPathAndHonoursTheWorkingFolder) {
    WriteScript(home_.root() / "bin" / "where", "pwd > '" + marker().string() + "'");
    home_.setEnv("PATH", (home_.root() / "bin").string() + ":/usr/bin:/bin");
    std::filesystem::create_directories(home_.root() / "work dir");
    WriteDesktopEntry(apps() / "where.desktop", "where",
                      "Path=" + (home_.root() / "work dir").string() + "\n");
    EXPECT_EQ(LaunchAndRead(apps() / "where.desktop"), (home_.root() / "work dir").string() + "\n");

    std::filesystem::remove(marker());
    WriteScript(home_.root() / "work dir" / "sub" / "local", "pwd > '" + marker().string() + "'");
    WriteDesktopEntry(apps() / "local.desktop", "sub/local",
                      "Path=" + (home_.root() / "work dir").string() + "\n");
    EXPECT_EQ(LaunchAndRead(apps() / "local.desktop"), (home_.root() / "work dir").string() + "\n");
}

TEST_F(Launch, ExecutableWithShellMetacharactersInItsPathRunsAsAPlainPath) {
    const auto hostile = apps() / "a;b $(touch x) `id` | & > < 'q' \"dq\"" / "run me";
    WriteScript(hostile, "echo \"ran $#\" > '" + marker().string() + "'");
    EXPECT_EQ(LaunchAndRead(hostile), "ran 0\n");
    for (const auto& entry : std::filesystem::directory_iterator(apps())) {
        EXPECT_EQ(entry.path().filename().string().front(), 'a') << entry.path();
    }
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(Launch, StartsDetachedInItsOwnSessionWithStdinFromDevNull) {
    WriteScript(apps() / "sleeper", "exec sleep 30");
    const auto launched = LaunchApplication(apps() / "sleeper", kLaunchAndHide);
    ASSERT_TRUE(launched);
    EXPECT_EQ(::getsid(launched.pid), launched.pid);
    EXPECT_NE(::getsid(launched.pid), ::getsid(0));
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(launched.pid) + "/fd/0"),
              "/dev/null");
    ::kill(launched.pid, SIGTERM);
    WaitForExit(launched.pid);
}

TEST_F(Launch, RefusalsNameThePathAndTheReason) {
    WriteFile(apps() / "plain.txt", "text");
    WriteScript(apps() / "no-exec-bit", "true");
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
    std::filesystem::create_directory_symlink("loop-b", apps() / "loop-a");
    std::filesystem::create_directory_symlink("loop-a", apps() / "loop-b");
    WriteDesktopEntry(apps() / "looping-path.desktop", "true",
                      "Path=" + (apps() / "loop-a").string() + "\n");
    const std::string longFolder = "/" + std::string(5000, 'x');
    WriteDesktopEntry(apps() / "long-path.desktop", "true", "Path=" + longFolder + "\n");
    WriteDesktopEntry(apps() / "file-path.desktop", "true",
                      "Path=" + (apps() / "plain.txt").string() + "\n");
    WriteDesktopEntry(apps() / "relative-path.desktop", "true", "Path=bin\n");
    WriteDesktopEntry(apps() / "relative-tryexec.desktop", "true", "TryExec=bin/true\n");
    WriteDesktopEntry(apps() / "relative-exec.desktop", "bin/true --x");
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
    for (const auto& c : cases) {
        const auto launched = LaunchApplication(c.item, kLaunchPlain);
        ASSERT_FALSE(launched) << c.item;
        EXPECT_EQ(launched.error->kind, c.kind) << c.item;
        const auto text = ErrorDescription(*launched.error);
        EXPECT_NE(text.find(c.item), std::string::npos) << text;
        EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
        EXPECT_FALSE(IsApplication(c.item)) << c.item;
    }
}

TEST_F(Launch, ExecFailureCarriesTheSystemText) {
    // Executable bit set, but nothing the kernel can run.
    WriteFile(apps() / "garbage", "\x01\x02\x03 not a program");
    std::filesystem::permissions(apps() / "garbage", std::filesystem::perms::owner_all);
    WriteDesktopEntry(apps() / "garbage.desktop", (apps() / "garbage").string());
    const auto launched = LaunchApplication(apps() / "garbage.desktop", kLaunchPlain);
    ASSERT_FALSE(launched);
    EXPECT_EQ(launched.error->kind, Kind::ExecFailed);
    EXPECT_NE(ErrorDescription(*launched.error).find("Exec format error"), std::string::npos)
        << ErrorDescription(*launched.error);
}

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
