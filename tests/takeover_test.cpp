// SPDX-License-Identifier: GPL-3.0-or-later
// No step of the setup, no way of stopping it and no crash between two steps may make the next
// login start a program twice or not at all.
#include "app.h"
#include "item_file.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/autostart_fixture.h"
#include "support/interface_language.h"
#include "support/modal.h"
#include "support/next_login.h"
#include "support/wizard_fixture.h"
#include "system_services.h"
#include "takeover.h"

#include <QTreeWidget>
#include <QWindow>
#include <algorithm>
#include <map>
#include <sstream>

namespace lunavel {
namespace {

using namespace lunavel::test;

constexpr const char* kSteps[] = {"Btn_importItems", "Btn_SaveItems", "Btn_AddItems",
                                  "Btn_DeleteItems"};

// A desktop with startup applications, and the real launcher installed.
class Takeover : public WizardFixture {
protected:
    Takeover() {
        WriteDesktopEntry(home_.home() / ".local" / "share" / "applications" /
                              "LNVLauncher.desktop",
                          LUNAVEL_LNVLAUNCHER);
    }

    std::filesystem::path scratch() const { return home_.root() / "units"; }

    // Presses the first `count` steps; each must succeed without a word.
    void TakeSteps(std::size_t count) {
        for (std::size_t step = 0; step < count; ++step) {
            ModalAnswerer answer(QStringLiteral("OK"), 10);
            Find<QPushButton>(kSteps[step]).click();
            ASSERT_TRUE(answer.answered().isEmpty()) << kSteps[step];
        }
    }

    // The wizard's four steps on the desktop that the environment names, then its window closed.
    void TakeOver() {
        Window1::Instance().ListBox1().clear();
        Reopen();
        TakeSteps(std::size(kSteps));
        wizard_->close();
        ASSERT_TRUE(Gone());
    }

    // What systemd starts of the fixture's desktop, each program once with its arguments.
    std::multiset<Started> StartedBySystemd() const {
        const std::string phaseUnit =
            "\nSourcePath=" +
            (desktop_.systemFolder() / AutostartFixture::kStartPhaseComponent).string() + "\n";
        const bool startPhases =
            std::ranges::any_of(GeneratedUnits(scratch()), [&](const auto& unit) {
                return unit.second.find(phaseUnit) != std::string::npos;
            });
        std::multiset<Started> started;
        for (const auto& listed : AutostartFixture::Expected()) {
            Started argv{(desktop_.bin() / listed.runs.name).string()};
            argv.insert(argv.end(), listed.runs.arguments.begin(), listed.runs.arguments.end());
            started.insert(std::move(argv));
        }
        for (const auto& entry : AutostartFixture::LeftToTheSession(startPhases)) {
            started.insert({(desktop_.bin() / std::filesystem::path(entry).stem()).string()});
        }
        return started;
    }

    AutostartFixture desktop_{home_};
};

struct Interruption {
    const char* what;
    std::function<void()> interrupt;
};

TEST_F(Takeover, EveryProgramStartsOnceAfterEveryStepAndEveryWayOfStopping) {
    const std::vector<Interruption> interruptions{
        {"Cancel", [this] { Find<QPushButton>("Btn_Cancel").click(); }},
        {"Escape", [this] { PressKey(Qt::Key_Escape); }},
        {"the window manager's close", [this] { wizard_->close(); }},
    };
    const auto before = NextLogin(scratch());
    ASSERT_EQ(before, StartedBySystemd()) << "the fixture's entries that systemd starts, each once";
    const auto unitsBefore = GeneratedUnits(scratch());
    for (std::size_t steps = 0; steps <= std::size(kSteps); ++steps) {
        for (const auto& interruption : interruptions) {
            SCOPED_TRACE(std::to_string(steps) + " steps, then " + interruption.what);
            Reopen();
            ShowActive();
            TakeSteps(steps);
            // What a crash right now would leave.
            EXPECT_EQ(NextLogin(scratch()), before);
            interruption.interrupt();
            ASSERT_TRUE(Gone());
            EXPECT_EQ(NextLogin(scratch()), before);
            if (steps < std::size(kSteps)) {
                // Undone: the desktop as it was, no list, no imported row.
                EXPECT_EQ(GeneratedUnits(scratch()), unitsBefore);
                EXPECT_FALSE(std::filesystem::exists(home_.itemFile()));
                EXPECT_EQ(Window1::Instance().ListBox1().topLevelItemCount(), 0);
                EXPECT_EQ(CheckTakeover(), TakeoverState::None);
                continue;
            }
            EXPECT_EQ(CheckTakeover(), TakeoverState::Complete);
            ASSERT_TRUE(GiveBackToDesktop());
            std::filesystem::remove(home_.itemFile());
            Window1::Instance().ListBox1().clear();
        }
    }
}

TEST_F(Takeover, GiveBackRestoresTheDesktopByteForByteAndKeepsTheList) {
    const auto unitsBefore = GeneratedUnits(scratch());
    const auto before = NextLogin(scratch());
    ShowActive();
    TakeSteps(std::size(kSteps));
    const auto list = ReadFile(home_.itemFile());
    EXPECT_NE(GeneratedUnits(scratch()), unitsBefore);

    ASSERT_TRUE(GiveBackToDesktop());
    EXPECT_EQ(GeneratedUnits(scratch()), unitsBefore);
    EXPECT_EQ(NextLogin(scratch()), before);
    EXPECT_EQ(ReadFile(home_.itemFile()), list);
    EXPECT_EQ(CheckTakeover(), TakeoverState::None);
    // Nothing left to give back: a second time changes nothing.
    ASSERT_TRUE(GiveBackToDesktop());
    EXPECT_EQ(GeneratedUnits(scratch()), unitsBefore);
}

struct EntryMode {
    const char* name;
    std::string mode; // in octal
};

// In octal, as a person reads it.
std::string ModeOf(const std::filesystem::path& file) {
    std::ostringstream mode;
    mode << std::oct << static_cast<unsigned>(std::filesystem::status(file).permissions());
    return mode.str();
}

// Each entry comes back with the mode it had, whether the takeover deleted it or hid it in place
// (backup.desktop: a user's copy over the system's entry).
TEST_F(Takeover, GiveBackRestoresEachEntrysMode) {
    const std::vector<EntryMode> entries{
        {"chat.desktop", "644"},
        {"notes.desktop", "755"},
        {"backup.desktop", "640"},
    };
    WriteFile(desktop_.userFolder() / "backup.desktop",
              ReadFile(desktop_.systemFolder() / "backup.desktop"));
    std::vector<std::string> texts;
    for (const auto& [name, mode] : entries) {
        std::filesystem::permissions(
            desktop_.userFolder() / name,
            static_cast<std::filesystem::perms>(std::stoul(mode, nullptr, 8)));
        texts.push_back(ReadFile(desktop_.userFolder() / name));
    }
    const auto before = NextLogin(scratch());
    ShowActive();
    TakeSteps(std::size(kSteps));
    ASSERT_FALSE(std::filesystem::exists(desktop_.userFolder() / "chat.desktop"));
    ASSERT_NE(ReadFile(desktop_.userFolder() / "backup.desktop"), texts.back());

    ASSERT_TRUE(GiveBackToDesktop());
    EXPECT_EQ(NextLogin(scratch()), before);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        SCOPED_TRACE(entries[index].name);
        const auto entry = desktop_.userFolder() / entries[index].name;
        EXPECT_EQ(ReadFile(entry), texts[index]);
        EXPECT_EQ(ModeOf(entry), entries[index].mode);
    }
}

// An application with a "start at login" option writes its entry again after the takeover: the
// session starts it, the launcher leaves it alone, and the person may turn the entry off again.
TEST_F(Takeover, AnEntryWrittenAgainIsStartedOnceMarkedAndCanBeTurnedOffAgain) {
    ShowActive();
    TakeSteps(std::size(kSteps));
    const auto before = NextLogin(scratch());
    const auto chat = desktop_.userFolder() / "chat.desktop";
    WriteFile(chat, ReadFile(desktop_.copiesFolder() / "chat.desktop"));
    EXPECT_EQ(NextLogin(scratch()), before);

    QTreeWidget& list = Window1::Instance().ListBox1();
    ModalAnswerer answer(QStringLiteral("Désactiver"));
    SetInterfaceFrench(true);
    EXPECT_EQ(MarkSessionStartups(list, &Window1::Instance()), 0);
    ASSERT_EQ(answer.answered().size(), 1);
    EXPECT_EQ(answer.answered().front().texts.front(),
              QStringLiteral("Votre session ouvre aussi elle-même des applications de votre "
                             "liste."));
    EXPECT_TRUE(answer.answered().front().texts.back().contains(QStringLiteral("Chat")));
    EXPECT_EQ(NextLogin(scratch()), before);
    EXPECT_FALSE(std::filesystem::exists(chat));

    // Left on, it stays marked.
    WriteFile(chat, ReadFile(desktop_.copiesFolder() / "chat.desktop"));
    ModalAnswerer notNow(QStringLiteral("Not now"));
    SetInterfaceFrench(false);
    EXPECT_EQ(MarkSessionStartups(list, &Window1::Instance()), 1);
    EXPECT_EQ(notNow.answered().size(), 1);
    EXPECT_EQ(list.topLevelItem(1)->toolTip(kTypeColumn),
              QStringLiteral("Your session also starts this application itself; Lunavel leaves "
                             "it to the session."));
    EXPECT_FALSE(list.topLevelItem(1)->icon(kTypeColumn).isNull());
    EXPECT_TRUE(list.topLevelItem(0)->icon(kTypeColumn).isNull());
    EXPECT_EQ(NextLogin(scratch()), before);
}

struct HalfDoneCase {
    const char* what;
    std::size_t steps;    // taken before the crash
    bool launcherRemoved; // the launcher's entry removed since, as a person can
    TakeoverState state;  // found at the next start
    const char* answer;   // to the start's question
    bool givenBack;       // the desktop gets its applications back
};

// A setup cut short by a crash, or a launcher entry removed by hand, is told at the next start,
// and either answer leaves a login that starts every program once.
TEST_F(Takeover, AStartAfterASetupLeftHalfDoneOffersToFinishOrGiveBack) {
    const std::vector<HalfDoneCase> cases{
        {"killed after the save, finished", 2, false, TakeoverState::Unfinished,
         "Terminer la configuration", false},
        {"killed after the launcher, given back", 3, false, TakeoverState::Unfinished,
         "Rendre au bureau", true},
        {"launcher entry removed, registered again", 4, true, TakeoverState::LauncherMissing,
         "Inscrire de nouveau le lanceur", false},
        {"launcher entry removed, given back", 4, true, TakeoverState::LauncherMissing,
         "Rendre au bureau maintenant", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        home.setEnv("PATH", bin().string());
        AutostartFixture desktop(home);
        WriteDesktopEntry(home.home() / ".local" / "share" / "applications" / "LNVLauncher.desktop",
                          LUNAVEL_LNVLAUNCHER);
        const auto scratch = home.root() / "units";
        const auto before = NextLogin(scratch);
        const auto unitsBefore = GeneratedUnits(scratch);
        Window1::Instance().ListBox1().clear();
        Reopen();
        TakeSteps(c.steps);
        // As a crash leaves it: the wizard's window goes without a word.
        wizard_->setAttribute(Qt::WA_DeleteOnClose, false);
        wizard_->hide();
        delete wizard_.data();
        if (c.launcherRemoved) {
            std::filesystem::remove(desktop.userFolder() / "lnvlauncher.desktop");
            EXPECT_NE(NextLogin(scratch), before) << "what is told is a real loss";
        }
        ASSERT_EQ(CheckTakeover(), c.state);

        ModalAnswerer answer(QString::fromUtf8(c.answer), 2);
        SetInterfaceFrench(true);
        CheckTakeoverAtStart(&Window1::Instance());
        ASSERT_GE(answer.answered().size(), 1);
        EXPECT_EQ(answer.answered().front().buttons.size(), 3);
        EXPECT_EQ(NextLogin(scratch), before);
        if (c.givenBack) {
            EXPECT_EQ(GeneratedUnits(scratch), unitsBefore);
            EXPECT_EQ(CheckTakeover(), TakeoverState::None);
        } else {
            EXPECT_EQ(CheckTakeover(), TakeoverState::Complete);
        }
        wizard_ = &Window2::Instance();
    }
}

struct LauncherEntryEdit {
    std::string from, to;
    // systemd's generator skips the entry too; under it the others are left to the desktop's
    // session manager or to a condition checked at login.
    bool generatorSkips;
};

// The launcher's entry counts as there only while the session would start it, by the rules the
// session applies to every entry.
TEST_F(Takeover, ALauncherEntryTheSessionWouldNotStartIsMissing) {
    const std::vector<LauncherEntryEdit> edits{
        {"\nExec=", "\nHidden=true\nExec=", true},
        {"TryExec=", "TryExec=/nowhere/", true},
        {"Type=Application", "Type=Link", true},
        {"\nExec=", "\nX-GNOME-Autostart-enabled=false\nExec=", false},
        {"\nExec=", "\nOnlyShowIn=NoSuchDesktop;\nExec=", false},
        // TryExec still there, Exec's program gone: the session starts an entry that fails.
        {"\nExec=", "\nExec=/nowhere", false},
    };
    const auto before = NextLogin(scratch());
    ShowActive();
    TakeSteps(std::size(kSteps));
    const auto entry = desktop_.userFolder() / "lnvlauncher.desktop";
    const auto registered = ReadFile(entry);
    ASSERT_EQ(CheckTakeover(), TakeoverState::Complete);
    for (const auto& [from, to, generatorSkips] : edits) {
        SCOPED_TRACE(to);
        auto edited = registered;
        const auto at = edited.find(from);
        ASSERT_NE(at, std::string::npos);
        WriteFile(entry, edited.replace(at, from.size(), to));
        if (generatorSkips) {
            EXPECT_NE(NextLogin(scratch()), before) << "the session no longer starts the launcher";
        }
        EXPECT_EQ(CheckTakeover(), TakeoverState::LauncherMissing);
    }
    WriteFile(entry, registered + "Comment=Edited by hand\n");
    EXPECT_EQ(NextLogin(scratch()), before);
    EXPECT_EQ(CheckTakeover(), TakeoverState::Complete);
}

// A list deleted after the setup: the applications it took over are given back before the wizard
// opens again, so that its import finds them.
TEST_F(Takeover, AStartWithoutAListGivesBackWhatTheSetupHadTakenOver) {
    const auto before = NextLogin(scratch());
    ShowActive();
    TakeSteps(std::size(kSteps));
    std::filesystem::remove(home_.itemFile());
    Window1::Instance().ListBox1().clear();

    ModalAnswerer answer(QStringLiteral("OK"));
    SetInterfaceFrench(false);
    GiveBackWithoutList(&Window1::Instance());
    ASSERT_EQ(answer.answered().size(), 1);
    EXPECT_EQ(answer.answered().front().texts.front(),
              QStringLiteral("Lunavel's list is gone: your startup applications have been given "
                             "back to the desktop, and the wizard can take them over again."));
    EXPECT_EQ(NextLogin(scratch()), before);
    Reopen();
    TakeSteps(1);
    EXPECT_EQ(Window1::Instance().ListBox1().topLevelItemCount(), 6);

    // Without a past setup, nothing is said.
    ModalAnswerer none(QStringLiteral("OK"));
    SetInterfaceFrench(false);
    GiveBackWithoutList(&Window1::Instance());
    EXPECT_FALSE(none.wait(std::chrono::milliseconds(200)));
}

TEST_F(Takeover, GiveBackFromTheMenuAsksFirst) {
    ShowActive();
    TakeSteps(std::size(kSteps));
    const auto taken = GeneratedUnits(scratch());
    for (const bool french : {true, false}) {
        ModalAnswerer cancel(QString(french ? "Annuler" : "Cancel"));
        SetInterfaceFrench(french);
        GiveBackWithQuestion(&Window1::Instance());
        ASSERT_EQ(cancel.answered().size(), 1);
        EXPECT_EQ(cancel.answered().front().texts.front(),
                  french ? QStringLiteral("Rendre vos applications au démarrage au bureau ?")
                         : QStringLiteral("Give your startup applications back to the desktop?"));
        EXPECT_EQ(GeneratedUnits(scratch()), taken);
    }
    ModalAnswerer giveBack(QStringList{QStringLiteral("Give back"), QStringLiteral("OK")});
    SetInterfaceFrench(false);
    GiveBackWithQuestion(&Window1::Instance());
    ASSERT_EQ(giveBack.answered().size(), 2);
    EXPECT_EQ(giveBack.answered().back().texts.front(),
              QStringLiteral("Your startup applications have been given back to the desktop."));
    EXPECT_EQ(CheckTakeover(), TakeoverState::None);
    EXPECT_TRUE(std::filesystem::exists(home_.itemFile()));
}

// Lunavel's launcher as a package installs it: a program of the package's own, which runs the
// built launcher, and the launcher's desktop entry in an applications folder, naming it. Removing
// the package takes both away and leaves each person's files as they are.
class LauncherPackage {
public:
    LauncherPackage(const std::filesystem::path& binFolder, const std::filesystem::path& dataFolder)
        : program_(binFolder / "lnvlauncher"),
          entry_(dataFolder / "applications" / "LNVLauncher.desktop") {}

    const std::filesystem::path& program() const { return program_; }

    void Install() const {
        WriteScript(program_, "exec '" + std::string(LUNAVEL_LNVLAUNCHER) + "' \"$@\"");
        WriteDesktopEntry(entry_, program_.string());
    }

    void Remove() const {
        std::filesystem::remove(program_);
        std::filesystem::remove(entry_);
    }

private:
    std::filesystem::path program_;
    std::filesystem::path entry_;
};

// A desktop in a home of its own, with Lunavel installed from its package in the system's folders.
struct PackagedDesktop {
    TempHome home;
    AutostartFixture desktop{home};
    LauncherPackage package{home.root() / "usr-bin", home.root() / "usr-share"};
    std::filesystem::path scratch = home.root() / "units";

    PackagedDesktop() { package.Install(); }

    std::filesystem::path launcherEntry() const {
        return desktop.userFolder() / "lnvlauncher.desktop";
    }

    // Every file of the person's home, with its text.
    std::map<std::filesystem::path, std::string> PersonsFiles() const {
        std::map<std::filesystem::path, std::string> files;
        for (const auto& file : std::filesystem::recursive_directory_iterator(home.home())) {
            if (file.is_regular_file()) {
                files.emplace(file.path(), ReadFile(file.path()));
            }
        }
        return files;
    }
};

// A new start of lunavel on the saved list: the main window shown, then what follows its first
// paint.
void StartLunavel() {
    Window1::Instance().hide();
    App::Instance().Event_Opening();
    Window1::Instance().show();
}

// Presses `button`, and notes whether the main window was on screen by then.
ModalAnswerer::Answer PressOverTheWindow(const QString& button, bool& windowShown) {
    return [button, &windowShown](QWidget& modal) {
        const QWindow* window = Window1::Instance().windowHandle();
        windowShown = window != nullptr && window->isExposed();
        return PressButton(modal, button);
    };
}

const QString kHalfStateQuestion =
    QStringLiteral("Your desktop's startup applications are still turned off, and the launcher "
                   "that replaced them is not registered.");

struct StartState {
    const char* what;
    bool takenOver;                              // by the wizard's four steps
    std::function<void(PackagedDesktop&)> since; // what happened after
    bool asks;
};

// The start asks only while the setup's record says that the startup applications are turned off
// and the launcher's entry would not run at login, and only once the main window is on screen; in
// every state where it asks nothing, the next login starts what the desktop started before.
TEST_F(Takeover, AStartAsksOnlyWhenTheLauncherThatReplacedTheStartupApplicationsCannotRun) {
    const auto removePackage = [](PackagedDesktop& desktop) { desktop.package.Remove(); };
    const std::vector<StartState> states{
        {"no setup, the package removed", false, removePackage, false},
        {"the setup done, its launcher in place", true, [](PackagedDesktop&) {}, false},
        {"given back, then the package removed", true,
         [](PackagedDesktop& desktop) {
             ASSERT_TRUE(GiveBackToDesktop());
             desktop.package.Remove();
         },
         false},
        {"the package removed and installed again", true,
         [](PackagedDesktop& desktop) {
             desktop.package.Remove();
             desktop.package.Install();
         },
         false},
        {"the package removed", true, removePackage, true},
        {"the launcher's program no longer executable", true,
         [](PackagedDesktop& desktop) {
             std::filesystem::permissions(desktop.package.program(),
                                          std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
         },
         true},
        {"the entry's program gone, its TryExec left", true,
         [](PackagedDesktop& desktop) {
             auto text = ReadFile(desktop.launcherEntry());
             const auto exec = text.find("\nExec=");
             ASSERT_NE(exec, std::string::npos);
             WriteFile(desktop.launcherEntry(), text.insert(exec + 6, "/nowhere"));
         },
         true},
        {"the launcher's entry deleted", true,
         [](PackagedDesktop& desktop) { std::filesystem::remove(desktop.launcherEntry()); }, true},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.what);
        PackagedDesktop desktop;
        const auto before = NextLogin(desktop.scratch);
        if (state.takenOver) {
            ASSERT_NO_FATAL_FAILURE(TakeOver());
        } else {
            WriteFile(desktop.home.itemFile(), "<?xml version=\"1.0\"?>\n<apps>\n</apps>\n");
        }
        ASSERT_NO_FATAL_FAILURE(state.since(desktop));
        const auto files = desktop.PersonsFiles();

        bool windowShown = false;
        ModalAnswerer answer({PressOverTheWindow(QStringLiteral("Later"), windowShown)});
        StartLunavel();
        if (!state.asks) {
            EXPECT_FALSE(answer.wait(std::chrono::milliseconds(300)));
            EXPECT_EQ(NextLogin(desktop.scratch), before) << "nothing to tell";
            continue;
        }
        ASSERT_TRUE(answer.wait());
        EXPECT_TRUE(windowShown);
        EXPECT_EQ(answer.answered().front().texts.front(), kHalfStateQuestion);
        EXPECT_TRUE(answer.answered().front().plainText);
        EXPECT_EQ(desktop.PersonsFiles(), files);
    }
}

enum class Outcome { GivenBack, Registered, Unchanged };

struct RemovalAnswer {
    const char* what;
    bool french;
    bool installedAgainByThePerson; // a Lunavel of their own, in ~/.local
    QStringList answers;            // to the question, then to the box that follows, if any
    QString question;
    QString followedBy; // the first text of that box
    Outcome outcome;
};

// The package removed without a Give back: the launcher's entry names a program that is gone and
// the entries the setup turned off stay off. The next start tells it, and each answer leaves a
// login that starts each program once, or, for Later, everything as it was.
TEST_F(Takeover, AStartAfterThePackageWentOffersToGiveBackOrToRegisterTheLauncherAgain) {
    const std::vector<RemovalAnswer> answers{
        {"given back",
         false,
         false,
         {QStringLiteral("Give back now"), QStringLiteral("OK")},
         kHalfStateQuestion,
         QStringLiteral("Your startup applications have been given back to the desktop."),
         Outcome::GivenBack},
        {"registered again, Lunavel installed again in the person's folder",
         true,
         true,
         {QStringLiteral("Inscrire de nouveau le lanceur")},
         QStringLiteral("Les applications au démarrage de votre bureau sont toujours désactivées, "
                        "et le lanceur qui les remplace n'est pas inscrit au démarrage de votre "
                        "session."),
         QString(),
         Outcome::Registered},
        {"later, a launcher installed again",
         false,
         true,
         {QStringLiteral("Later")},
         kHalfStateQuestion,
         QString(),
         Outcome::Unchanged},
        {"registered again, no launcher installed",
         false,
         false,
         {QStringLiteral("Register the launcher again"), QStringLiteral("OK")},
         kHalfStateQuestion,
         QStringLiteral("Lunavel's launcher could not be registered."),
         Outcome::Unchanged},
    };
    for (const auto& c : answers) {
        SCOPED_TRACE(c.what);
        PackagedDesktop desktop;
        const auto before = NextLogin(desktop.scratch);
        const auto unitsBefore = GeneratedUnits(desktop.scratch);
        ASSERT_NO_FATAL_FAILURE(TakeOver());
        desktop.package.Remove();
        ASSERT_EQ(CheckTakeover(), TakeoverState::LauncherMissing);
        EXPECT_NE(NextLogin(desktop.scratch), before) << "what is told is a real loss";
        const LauncherPackage ownInstall{desktop.home.home() / ".local" / "bin",
                                         desktop.home.home() / ".local" / "share"};
        if (c.installedAgainByThePerson) {
            ownInstall.Install();
        }
        desktop.home.setEnv("LANG", c.french ? "fr_FR.UTF-8" : "C.UTF-8");
        const auto files = desktop.PersonsFiles();

        bool windowShown = false;
        std::vector<ModalAnswerer::Answer> presses{
            PressOverTheWindow(c.answers.front(), windowShown)};
        for (const QString& button : c.answers.mid(1)) {
            presses.push_back(Press(button));
        }
        ModalAnswerer answer(std::move(presses));
        StartLunavel();
        ASSERT_TRUE(answer.wait());
        EXPECT_TRUE(windowShown);
        const ModalRecord& question = answer.answered().front();
        EXPECT_EQ(question.texts.front(), c.question);
        EXPECT_EQ(question.buttons.size(), 3);
        EXPECT_TRUE(question.buttons.contains(c.answers.front()));
        EXPECT_TRUE(question.plainText);
        if (!c.followedBy.isEmpty()) {
            EXPECT_EQ(answer.answered().back().texts.front(), c.followedBy);
        }

        switch (c.outcome) {
        case Outcome::GivenBack:
            EXPECT_EQ(NextLogin(desktop.scratch), before);
            EXPECT_EQ(GeneratedUnits(desktop.scratch), unitsBefore);
            EXPECT_EQ(CheckTakeover(), TakeoverState::None);
            EXPECT_TRUE(std::filesystem::exists(desktop.home.itemFile()));
            break;
        case Outcome::Registered: {
            const auto planned = PlanLaunch(desktop.launcherEntry());
            ASSERT_TRUE(planned);
            EXPECT_EQ(planned->program, ownInstall.program());
            EXPECT_EQ(NextLogin(desktop.scratch), before);
            EXPECT_EQ(CheckTakeover(), TakeoverState::Complete);
            break;
        }
        case Outcome::Unchanged:
            EXPECT_EQ(desktop.PersonsFiles(), files);
            EXPECT_EQ(CheckTakeover(), TakeoverState::LauncherMissing);
            break;
        }

        // Only what is left unchanged is asked again at the next start.
        ModalAnswerer next(QString(c.french ? "Plus tard" : "Later"));
        StartLunavel();
        const bool asksAgain = c.outcome == Outcome::Unchanged;
        EXPECT_EQ(next.wait(asksAgain ? std::chrono::milliseconds(10000)
                                      : std::chrono::milliseconds(300)),
                  asksAgain);
    }
}

} // namespace
} // namespace lunavel
