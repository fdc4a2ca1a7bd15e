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
#include <algorithm>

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
        {"launcher entry removed, put back", 4, true, TakeoverState::LauncherMissing,
         "Remettre le lanceur", false},
        {"launcher entry removed, given back", 4, true, TakeoverState::LauncherMissing,
         "Rendre au bureau", true},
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

} // namespace
} // namespace lunavel
