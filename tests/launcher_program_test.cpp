// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_file.h"
#include "launcher_run.h"
#include "process_spawn.h"
#include "run_mark.h"
#include "support/fixtures.h"
#include "support/language.h"
#include "system_services.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pty.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <unistd.h>

namespace lunavel {
namespace {

using namespace lunavel::test;

// The real lnvlauncher binary, end to end.
class LauncherProgram : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }

    // GoogleTest builds a new fixture object for each test, so one test's item file, marker and
    // scripts are gone before the next test starts.
    TempHome home_;
};

// The three entries run the same script and differ only in the name passed as its argument, so the
// marker shows which entry started and when.
TEST_F(LauncherProgram, StartsThreeEntriesInOrderAndQuits) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    std::vector<ItemRecord> records;
    for (const char* name : {"one", "two", "three"}) {
        const auto entry = apps() / "with space" / (std::string(name) + ".desktop");
        WriteDesktopEntry(entry, (apps() / "mark").string() + " " + name);
        auto stored = entry.string();
        stored.replace(stored.find(' '), 1, "\\ ");
        records.push_back({name, stored, false});
    }
    ASSERT_TRUE(WriteItemFile(records));

    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    EXPECT_EQ(NamesInStartOrder(marker, 3), (std::vector<std::string>{"one", "two", "three"}));
}

// A command that the person wrote starts at login with each word as it was typed, through the
// entry that keeps it; --dry-run shows those words.
TEST_F(LauncherProgram, StartsACommandWithItsWordsAsTyped) {
    const auto marker = home_.root() / "marker";
    const auto record = apps() / "record";
    // printf repeats its format for each argument, so every word lands on a line of its own in
    // brackets. A word that was split, joined or expanded on the way would change the lines.
    WriteScript(record, "printf '[%s]\\n' \"$@\" > '" + marker.string() + "'");
    // The raw string starts with the quote that closes the program's path. Double quotes group and
    // are dropped, so "a b" is one word; $HOME;x stays literal because no shell reads it; single
    // quotes are ordinary characters here, so 'q' keeps its own.
    const auto line = ReadCommandLine("\"" + record.string() + R"(" "a b" $HOME;x "%f" 'q')");
    ASSERT_TRUE(line);
    // The command goes into a desktop entry, and the item list then holds that entry's path,
    // escaped, rather than the command line.
    const auto saved = SaveCommand("Record", *line);
    ASSERT_TRUE(saved) << saved.error().detail;
    ASSERT_TRUE(WriteItemFile({{"Record", EscapeStoredPath(saved->string()), false}}));

    // The dry run prints words quoted for a shell. A single quote within a word is written as '\''
    // (close, escaped quote, reopen), so the word 'q' with its quotes comes out as ''\''q'\'''.
    const auto dry = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    EXPECT_EQ(dry.out, "'" + record.string() +
                           "' 'a b' '$HOME;x' '%f' "
                           R"(''\''q'\''')"
                           "\n");
    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_TRUE(WaitForFile(marker));
    EXPECT_EQ(ReadFile(marker), "[a b]\n[$HOME;x]\n[%f]\n['q']\n");
}

// An item switched off is neither started nor even planned, so a gone program says nothing;
// --dry-run still shows it, marked off.
TEST_F(LauncherProgram, SkipsItemsSwitchedOffAndShowsThemInTheDryRun) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    std::vector<ItemRecord> records;
    for (const char* name : {"one", "off", "three"}) {
        const auto entry = apps() / (std::string(name) + ".desktop");
        WriteDesktopEntry(entry, (apps() / "mark").string() + " " + name);
        // The fourth field is the on/off switch, false here for "off" alone. One side has to be a
        // std::string: two plain char pointers would be compared by address, not by text.
        records.push_back({name, entry.string(), false, name != std::string("off")});
    }
    // Inserting at index 2 gives the order one, off, gone, three, which is the order the dry run
    // has to print.
    records.insert(records.begin() + 2, {"gone", "/lunavel/gone.desktop", true, false});
    ASSERT_TRUE(WriteItemFile(records));

    const auto dry = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    // A missing program is part of what the dry run reports, on standard output, so it does not
    // change the exit status.
    EXPECT_EQ(dry.status, 0);
    const std::string mark = "'" + (apps() / "mark").string() + "' ";
    EXPECT_EQ(dry.out, mark + "'one'\n" + mark + "'off' (off)\n" +
                           "Error: \"/lunavel/gone.desktop\" does not exist; it may have been "
                           "moved or uninstalled. (off)\n" +
                           mark + "'three'\n");
    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(run.status, 0);
    // The gone item would have put its error here had the launcher looked at it, so an empty
    // standard error shows that it was passed over before any check of its path.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(NamesInStartOrder(marker, 2), (std::vector<std::string>{"one", "three"}));
}

// An item's delay holds it and every item after it: the first item writes again a little after
// its start, which comes before the items that the delay holds, and after them without one.
TEST_F(LauncherProgram, ADelayHoldsUpItsItemAndThoseAfterIt) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    const std::string toMarker = " >> '" + marker.string() + "'";
    // The script appends two lines, "<pid> first" at once and "<pid> later" 0.3 seconds on.
    // Appending matters because all three items write to the same file, and truncating would lose
    // the others' lines.
    WriteScript(apps() / "first",
                "echo \"$$ first\"" + toMarker + "\nsleep 0.3\necho \"$$ later\"" + toMarker);
    struct Case {
        const char* what;
        int delay;
        // A set, because without a delay the second and third scripts run side by side and may
        // write in either order.
        std::set<std::string> startedBeforeLater;
    };
    // The script's 0.3 seconds lies between the two delays. With 0 the other items write well
    // before "later"; with 1 the second item cannot start until about 0.7 seconds after "later" is
    // written.
    const Case cases[] = {
        {"none", 0, {"first", "second", "third"}},
        {"a second", 1, {"first"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The lines of the previous case would otherwise satisfy the wait for four names at once,
        // and the comparison would be made on old data.
        std::filesystem::remove(marker);
        std::vector<ItemRecord> records{{"first", (apps() / "first").string(), false}};
        // Only the second item has a delay of its own. The third has 0, so its absence before
        // "later" shows that the wait carries over to the items that follow.
        for (const auto& [name, delay] : {std::pair{"second", c.delay}, {"third", 0}}) {
            const auto entry = apps() / (std::string(name) + ".desktop");
            WriteDesktopEntry(entry, (apps() / "mark").string() + " " + name);
            records.push_back({name, entry.string(), false, true, delay});
        }
        ASSERT_TRUE(WriteItemFile(records));
        const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // In the order written, once the last has written.
        std::vector<std::string> names;
        // The file is read again from the start on each try, so the names are cleared first. Four
        // are expected: three items, plus the first one's "later".
        WaitUntil([&] {
            names.clear();
            std::istringstream lines(ReadFile(marker));
            // Each line is a process id and a name; the id is read only to step over it.
            for (std::string pid, name; lines >> pid >> name;) {
                names.push_back(name);
            }
            return names.size() >= 4;
        });
        // Takes the names up to, but not including, "later". Were it missing, find would return
        // the end and all the names would be compared.
        EXPECT_EQ(std::set<std::string>(names.begin(), std::ranges::find(names, "later")),
                  c.startedBeforeLater);
    }
}

// What the session starts itself at this login, by its own autostart entry, the launcher leaves
// to it: nothing starts twice, whatever state the setup or an application left the entries in.
TEST_F(LauncherProgram, LeavesToTheSessionWhatItStartsItself) {
    // The list points at entries in the applications folder, while the session's own entries are
    // separate files in the autostart folder. The tray has to be recognised although the two paths
    // differ.
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    const auto applications = home_.home() / ".local" / "share" / "applications";
    const auto autostart = home_.configHome() / "autostart";
    for (const char* name : {"tray", "editor"}) {
        WriteDesktopEntry(applications / (std::string(name) + ".desktop"),
                          (apps() / "mark").string() + " " + name);
    }
    // The tray wrote its own autostart entry; the editor's is turned off.
    WriteDesktopEntry(autostart / "tray.desktop", (apps() / "mark").string() + " tray");
    // Hidden=true makes the session treat the entry as if it were not there, so the launcher has
    // to start the editor itself.
    WriteDesktopEntry(autostart / "editor.desktop", (apps() / "mark").string() + " editor",
                      "Hidden=true\n");
    ASSERT_TRUE(WriteItemFile({{"tray", (applications / "tray.desktop").string(), false},
                               {"editor", (applications / "editor.desktop").string(), false}}));

    const auto dry = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    EXPECT_EQ(dry.out, "'" + (apps() / "mark").string() +
                           "' 'tray' (started by the session itself)\n'" +
                           (apps() / "mark").string() + "' 'editor'\n");
    const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
    EXPECT_EQ(run.status, 0) << run.err;
    // Nothing in this test plays the part of the session, so a "tray" line in the marker could
    // only come from the launcher.
    EXPECT_EQ(NamesInStartOrder(marker, 1), std::vector<std::string>{"editor"});
}

// A launcher run in a fresh home, and what it says there in each language.
struct MessageCase {
    const char* what;
    // Prepares the home before the launcher runs: writes the item file, or sets variables that the
    // launcher inherits.
    std::function<void(TempHome&)> arrange;
    // In the cases below it is 1 when the list is missing, is a folder, or is refused because a
    // launcher run is already behind this one. It is 0 when the list is malformed or a single item
    // cannot be started.
    int status;
    // A function rather than a string, because some messages contain paths that are known only
    // once the temporary home exists.
    std::function<std::string(const TempHome&)> english;
    std::function<std::string(const TempHome&)> french;
};

// Each language's locale names, as LANG gives them at login.
struct LocaleCase {
    const char* lang;
    bool french;
};

// Without a display, messages go to standard error, in the locale's language.
TEST(LauncherMessages, SpeakTheLocalesLanguage) {
    const auto itemFile = [](const TempHome& h) { return h.itemFile().string(); };
    const std::vector<MessageCase> cases{
        {"no list", [](TempHome&) {}, 1,
         [](const TempHome&) {
             return "File 'lunavel.xql' not found! Please run the setup wizard (again).";
         },
         [](const TempHome&) {
             return "Fichier 'lunavel.xql' non trouvé ! Veuillez (re)lancer l'Assistant de "
                    "configuration.";
         }},
        {"a folder as list", [](TempHome& h) { std::filesystem::create_directories(h.itemFile()); },
         1,
         [&](const TempHome& h) {
             return "Error: cannot read " + itemFile(h) + ": it is a folder, not a file";
         },
         [&](const TempHome& h) {
             return "Erreur : impossible de lire " + itemFile(h) +
                    " : c'est un dossier, pas un fichier";
         }},
        {"a broken list", [](TempHome& h) { WriteFile(h.itemFile(), "<apps><app></apps>"); }, 0,
         [](const TempHome&) { return "XML error: Start-end tags mismatch (line 1, column 14)"; },
         [](const TempHome&) {
             // Columns count from 1. In <apps><app></apps> the first tag takes 1 to 6, the second
             // 7 to 11 and "</" 12 and 13, so 14 is where the mismatched closing name begins.
             return "Erreur XML : Balises ouvrante et fermante différentes (ligne 1, colonne 14)";
         }},
        {"an item gone",
         [](TempHome&) {
             // A failed ASSERT returns from the function it stands in, here the lambda, so the
             // test itself would go on to run the launcher. It also needs that function to return
             // void.
             ASSERT_TRUE(WriteItemFile({{"gone", "/lunavel/gone.desktop", true}}));
         },
         0,
         [](const TempHome&) {
             return "Error: \"/lunavel/gone.desktop\" does not exist; it may have been moved or "
                    "uninstalled.";
         },
         [](const TempHome&) {
             return "Erreur : \"/lunavel/gone.desktop\" n'existe pas ; il a peut-être été "
                    "déplacé ou désinstallé.";
         }},
        {"a terminal entry without a terminal",
         [](TempHome& h) {
             const auto entry = h.root() / "top.desktop";
             WriteDesktopEntry(entry, "/bin/true", "Terminal=true\n");
             ASSERT_TRUE(WriteItemFile({{"top", entry.string(), false}}));
             // PATH names a folder that was never created, so a search for a terminal program
             // finds nothing. The entry's own command is an absolute path and does not depend on
             // it.
             h.setEnv("PATH", (h.root() / "no terminal").string());
         },
         0,
         [](const TempHome& h) {
             return "Error: \"" + (h.root() / "top.desktop").string() +
                    "\" runs in a terminal, and no terminal program was found: name one in the "
                    "TERMINAL variable, or install one such as xterm.";
         },
         [](const TempHome& h) {
             return "Erreur : \"" + (h.root() / "top.desktop").string() +
                    "\" s'exécute dans un terminal, et aucun programme de terminal n'a été "
                    "trouvé : indiquez-en un dans la variable TERMINAL, ou installez-en un, comme "
                    "xterm.";
         }},
        {"started by a launcher run",
         [](TempHome& h) {
             ASSERT_TRUE(WriteItemFile({{"sh", "/bin/sh", false}}));
             // The mark in this variable is what a program opened by a launcher run inherits.
             // Setting it by hand gives the same situation without a first launcher.
             h.setEnv(kLauncherRunVariable, RunMarkNow());
         },
         1,
         [](const TempHome&) {
             return "Error: lnvlauncher was started by a program that lnvlauncher opened; it "
                    "does not open the list again. Remove the item of the list that starts it.";
         },
         [](const TempHome&) {
             return "Erreur : lnvlauncher a été lancé par un programme que lnvlauncher a ouvert ; "
                    "il n'ouvre pas la liste une seconde fois. Retirez de la liste l'élément qui "
                    "le lance.";
         }},
    };
    for (const auto& c : cases) {
        // Besides a plain English and a plain French locale, the list has French with another
        // country and no encoding, and English with a country, so the language part of the name
        // has to decide.
        for (const auto& locale : {LocaleCase{"C.UTF-8", false}, LocaleCase{"fr_FR.UTF-8", true},
                                   LocaleCase{"fr_CA", true}, LocaleCase{"en_GB.UTF-8", false}}) {
            SCOPED_TRACE(std::string(c.what) + " in " + locale.lang);
            TempHome home;
            home.setEnv("LANG", locale.lang);
            c.arrange(home);
            const auto run = RunProgram({LUNAVEL_LNVLAUNCHER});
            EXPECT_EQ(run.status, c.status);
            // The whole of standard error is compared, so an extra message or a missing program
            // prefix fails as well. The language picks one of the two functions, which is then
            // called with this home.
            EXPECT_EQ(run.err,
                      "lnvlauncher: " + (locale.french ? c.french : c.english)(home) + "\n");
        }
    }
}

// The system's own reasons come in the locale's language too.
TEST(LauncherMessages, GiveTheSystemsReasonsInTheLocalesLanguage) {
    // The reason at the end of the message is the C library's own text, which comes out in French
    // only if that locale is compiled on the machine.
    if (!FrenchLocaleCompiled()) {
        GTEST_SKIP() << kNoFrenchLocale;
    }
    TempHome home;
    const auto item = (home.root() / "not-a-program").string();
    WriteFile(item, "neither ELF nor a script");
    // The file has to be executable, or starting it would fail for lack of permission. With the
    // permission in place, exec fails on the content, which is the "Exec format error" expected
    // below.
    std::filesystem::permissions(item, std::filesystem::perms::owner_all);
    ASSERT_TRUE(WriteItemFile({{"broken", item, false}}));
    home.setEnv("LANG", kFrenchLocale);
    EXPECT_EQ(RunProgram({LUNAVEL_LNVLAUNCHER}).err, "lnvlauncher: Erreur : \"" + item +
                                                         "\" n'a pas pu être démarré : " + item +
                                                         " : Erreur de format pour exec().\n");
    home.setEnv("LANG", "C.UTF-8");
    EXPECT_EQ(RunProgram({LUNAVEL_LNVLAUNCHER}).err, "lnvlauncher: Error: \"" + item +
                                                         "\" could not be started: " + item +
                                                         ": Exec format error.\n");
}

TEST_F(LauncherProgram, CommandLineOptions) {
    const auto version = RunProgram({LUNAVEL_LNVLAUNCHER, "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(
        version.out.starts_with("lnvlauncher " LUNAVEL_VERSION "\nLicense GPL-3.0-or-later"))
        << version.out;

    const auto help = RunProgram({LUNAVEL_LNVLAUNCHER, "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--dry-run"), std::string::npos);

    const auto unknown = RunProgram({LUNAVEL_LNVLAUNCHER, "--bogus"});
    // Wrong usage has its own status, 2, apart from the 1 that the launcher gives when it cannot
    // open the list.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option"), std::string::npos);

    ASSERT_TRUE(WriteItemFile({{"sh", "/bin/sh", false}, {"gone", "/lunavel/gone", false}}));
    // For terminals and scripts: English whatever the locale.
    home_.setEnv("LANG", "fr_FR.UTF-8");
    const auto dry = RunProgram({LUNAVEL_LNVLAUNCHER, "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.out, "'/bin/sh'\nError: \"/lunavel/gone\" does not exist; it may have been "
                       "moved or uninstalled.\n");
}

// How many lines of the file hold the text.
std::size_t LinesWith(const std::filesystem::path& file, const std::string& text) {
    std::size_t count = 0;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        // A line counts once, however often the text occurs in it.
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// A launcher that an item starts, through whatever wrapper, does not open the list again: before,
// `env lnvlauncher` started a new run of the whole list without end.
TEST_F(LauncherProgram, AnItemThatStartsTheLauncherDoesNotOpenTheListAgain) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    const std::string launcher = LUNAVEL_LNVLAUNCHER;
    // All four wrappers pass their environment on, and the mark travels there. They differ in what
    // stands between the launchers: env and nohup turn into the launcher, setsid puts it in a new
    // session, and the "; true" keeps the shell alive as its parent.
    const std::vector<std::string> wrappers{
        "env " + launcher,
        "sh -c \"'" + launcher + "'; true\"",
        "setsid -w " + launcher,
        "nohup " + launcher,
    };
    WriteDesktopEntry(apps() / "first.desktop", (apps() / "mark").string() + " first");
    std::vector<ItemRecord> records{{"first", (apps() / "first.desktop").string(), false}};
    for (std::size_t i = 0; i < wrappers.size(); ++i) {
        const auto entry = apps() / ("wrapper-" + std::to_string(i) + ".desktop");
        WriteDesktopEntry(entry, wrappers[i]);
        // The third field is true for wrappers 1 and 3 and false for 0 and 2, so both values are
        // covered.
        records.push_back({entry.stem().string(), entry.string(), i % 2 == 1});
    }
    ASSERT_TRUE(WriteItemFile(records));

    // The started launchers share the run's standard error, where each says why it stops.
    const auto err = home_.root() / "err";
    // Standard error goes to a file because the launchers started by the items may still be
    // writing after this first run has exited; the file can be read again until all have reported.
    const pid_t run = StartProgram({launcher}, "/dev/null", err);
    EXPECT_EQ(WaitForExit(run), 0);
    const std::string refusal = "started by a program that lnvlauncher opened";
    EXPECT_TRUE(WaitUntil([&] { return LinesWith(err, refusal) == wrappers.size(); }))
        << ReadFile(err);
    // As many prefixed lines as refusals means that the first run printed no message of its own
    // and no other launcher said anything further.
    EXPECT_EQ(LinesWith(err, "lnvlauncher: "), wrappers.size()) << ReadFile(err);
    // A list opened a second time would have added another "first".
    EXPECT_EQ(NamesInStartOrder(marker, 1), std::vector<std::string>{"first"});
}

// The pseudo-terminal of a terminal window, whose first program is `argv`, with the mark of a
// launcher run in its environment: a terminal that the launcher opened at login.
class MarkedTerminal {
public:
    explicit MarkedTerminal(const std::vector<std::string>& argv) {
        auto args = ExecArguments(argv);
        // The arguments and the mark are prepared before the fork, and the variable is set only in
        // the child, so the test's own environment stays unmarked.
        const std::string mark = RunMarkNow();
        // forkpty returns 0 in the child, whose standard streams are the new terminal, and the
        // child's id in the parent, or -1 on failure.
        child_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
        if (child_ == 0) {
            ::setenv(kLauncherRunVariable, mark.c_str(), 1);
            ::execv(args[0], args.data());
            ::_exit(127);
        }
        // Without O_NONBLOCK, the read in waitFor would block while the terminal is silent, and
        // its deadline would never be checked.
        if (child_ > 0) {
            ::fcntl(master_, F_SETFL, O_NONBLOCK);
        }
    }
    ~MarkedTerminal() {
        ::kill(child_, SIGKILL);
        WaitForExit(child_);
        ::close(master_);
    }
    // The object owns the child process and the terminal's descriptor; a copy would end and close
    // both a second time.
    MarkedTerminal(const MarkedTerminal&) = delete;
    MarkedTerminal& operator=(const MarkedTerminal&) = delete;

    // Tells only whether the fork succeeded. If the program cannot be executed, this is still true
    // and the child ends with status 127.
    bool started() const { return child_ > 0; }
    // The caller adds the newline that stands for the Enter key; without it the shell would keep
    // waiting for the rest of the line.
    void type(const std::string& line) const {
        ASSERT_EQ(::write(master_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    // Everything the terminal showed so far, waiting until it shows `text`.
    std::string waitFor(const std::string& text) {
        // Output is gathered across reads, so text that arrives in two pieces is still found. A
        // read that gives nothing leaves it unchanged for the next try. After the deadline the
        // text so far is returned anyway, so callers have to search it themselves.
        WaitUntil([&] {
            char buffer[4096];
            const auto got = ::read(master_, buffer, sizeof buffer);
            if (got > 0) {
                shown_.append(buffer, static_cast<std::size_t>(got));
            }
            return shown_.find(text) != std::string::npos;
        });
        return shown_;
    }

private:
    int master_ = -1;
    pid_t child_ = -1;
    std::string shown_;
};

TEST_F(LauncherProgram, APersonCanStartItAtATerminalThatALauncherRunOpened) {
    const auto marker = home_.root() / "marker";
    WriteMarkerScript(apps() / "mark", marker);
    WriteDesktopEntry(apps() / "typed.desktop", (apps() / "mark").string() + " typed");
    ASSERT_TRUE(WriteItemFile({{"typed", (apps() / "typed.desktop").string(), false}}));

    // The two options keep bash from reading startup files, which could change the prompt, the
    // environment or the commands; -i makes it interactive, as in a terminal window.
    MarkedTerminal shell({"/bin/bash", "--norc", "--noprofile", "-i"});
    ASSERT_TRUE(shell.started());
    // The terminal echoes the typed line, but that echo reads "ended $?". "ended 0" can therefore
    // come only from the shell, after the launcher has exited with success.
    shell.type(std::string(LUNAVEL_LNVLAUNCHER) + "; echo \"ended $?\"\n");
    const auto shown = shell.waitFor("ended 0");
    EXPECT_NE(shown.find("ended 0"), std::string::npos) << shown;
    EXPECT_EQ(NamesInStartOrder(marker, 1), std::vector<std::string>{"typed"});

    // A terminal started with the launcher as its command is a wrapper, not a person typing.
    std::filesystem::remove(marker);
    MarkedTerminal wrapper({LUNAVEL_LNVLAUNCHER});
    ASSERT_TRUE(wrapper.started());
    const auto refused = wrapper.waitFor("does not open the list again");
    EXPECT_NE(refused.find("does not open the list again"), std::string::npos) << refused;
    // The earlier "typed" line was already written when the marker was removed, so a marker here
    // would mean that this launcher opened the list.
    EXPECT_FALSE(std::filesystem::exists(marker));
}

} // namespace
} // namespace lunavel
