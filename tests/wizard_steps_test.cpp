// SPDX-License-Identifier: GPL-3.0-or-later
// The wizard's four steps pressed through its buttons, against real autostart folders.
#include "app.h"
#include "controls.h"
#include "file_icon.h"
#include "item_file.h"
#include "mainwindow/item_list.h"
#include "mainwindow/item_list_box.h"
#include "mainwindow/window1.h"
#include "support/autostart_fixture.h"
#include "support/interface_language.h"
#include "support/modal.h"
#include "support/wizard_fixture.h"
#include "system_services.h"

#include <QTest>
#include <QTreeWidget>
#include <fstream>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Wizard = WizardFixture;

// Closes the text State() gives: four marks, one for each step in order ('+' done, 'x' failed, '.'
// not reached), then two button names, then two colours. "+x.. | Btn_SaveItems | Btn_SaveItems"
// plus this tail means that the import worked, the save failed and Btn_SaveItems is still the
// button to press.
const std::string kBlack = " | #000000 #000000";

// The French texts are also compared in tests that never call SetInterfaceFrench(), so those tests
// rely on the interface starting in French.
const QString kReadError = QStringLiteral("Erreur lors de la lecture des éléments de démarrage !");
const QString kSaveError = QStringLiteral(
    "Une erreur s'est produite lors de la tentative de création/d'enregistrement du fichier.");
const QString kSaveErrorEnglish =
    QStringLiteral("An error occurred while trying to create or save the file.");

// Adds to the plain wizard fixture what all four steps need in order to succeed: a launcher that
// can be found and run, and autostart folders with six entries. A test of a failure starts from
// here and takes one of these away.
class WizardSteps : public WizardFixture {
protected:
    // Both parts are needed. Without the desktop entry the launcher's step ends with
    // kLoginItemsFileMissing, and without the script the entry names with
    // kLoginItemsNotApplication.
    WizardSteps() {
        WriteScript(bin() / "lnvlauncher", "exit 0");
        WriteDesktopEntry(installedLauncher(), (bin() / "lnvlauncher").string());
    }

    // Where the launcher is installed, which the third step reads. launcherEntry() is the other
    // end: the autostart entry which that step writes. The two file names differ in case.
    std::filesystem::path installedLauncher() const {
        return home_.home() / ".local" / "share" / "applications" / "LNVLauncher.desktop";
    }
    std::filesystem::path launcherEntry() const {
        return desktop_.userFolder() / "lnvlauncher.desktop";
    }

    // The wizard fills and saves the main window's own list, so a test can play the person's edits
    // between two steps by changing these rows directly.
    static QTreeWidget& List() { return Window1::Instance().ListBox1(); }

    // Presses the button and answers every message it shows with OK.
    QList<ModalRecord> Press(const char* button) {
        // The answerer has to exist before the click: a modal message opened by the button holds
        // click() until something answers it.
        ModalAnswerer answer(QStringLiteral("OK"), 100);
        Find<QPushButton>(button).click();
        return answer.answered();
    }

    // Gives the first text of each message, its main sentence, and checks on the way that every
    // message is plain text with OK as its only button. The reason or the paths stand in the last
    // text, which the tests look at through texts.back().
    static QStringList Texts(const QList<ModalRecord>& messages) {
        QStringList texts;
        for (const ModalRecord& message : messages) {
            EXPECT_TRUE(message.plainText);
            EXPECT_EQ(message.buttons, QStringList(QStringLiteral("OK")));
            texts.append(message.texts.front());
        }
        return texts;
    }

    // The file names of the entries that still start at login, such as "chat.desktop", not the
    // names shown to the person. Entries switched off are absent, so the fixture's six entries
    // give four names here. The launcher's own entry is not among them either once it has been
    // added.
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (const auto& item : SnapshotLoginItems(OpenLoginItemsList()).value()) {
            names.push_back(item.name);
        }
        return names;
    }

    // The rows a successful import gives for the fixture: name, stored path, hide, on. A user's
    // entry is named as it is until the list is saved, and by its copy from then on. The entries
    // switched off in the desktop come in switched off.
    std::vector<ItemRecord> ImportedRecords(bool saved = false) const {
        // Only the entries of the user's folder move on a save. Chat goes from
        // userFolder()/chat.desktop to copiesFolder()/chat.desktop, while Backup, Clock and
        // Indexer keep their system path in both cases.
        const auto user = saved ? desktop_.copiesFolder() : desktop_.userFolder();
        // The order is that of the file names over both folders, not of the shown names: Clock
        // stands third as gnome-clock.desktop. The tests use these positions: 1 is Chat, 2 is
        // Clock, 4 is notes.
        return {
            {"Backup", (desktop_.systemFolder() / "backup.desktop").string(), false},
            {"Chat", (user / "chat.desktop").string(), false},
            {"Clock", (desktop_.systemFolder() / "gnome-clock.desktop").string(), false},
            {"Indexer", (desktop_.systemFolder() / "indexer.desktop").string(), false, false},
            {"notes", (user / "notes.desktop").string(), false},
            {"Old", (user / "old.desktop").string(), false, false},
        };
    }

    // Built from home_, which belongs to the base class and so exists already. The entries are in
    // place before the constructor's body and the test run.
    AutostartFixture desktop_{home_};
};

// Goes through import, save, launcher and turning off in one run, and checks after each step both
// what changed and what had to stay as it was. The edits made between the steps decide what the
// later ones must do.
TEST_F(WizardSteps, TheFourStepsTakeOverTheStartupApplications) {
    // The two entries that are off from the start, one in each folder. Their text is kept before
    // the first step and compared at the end, so even a rewrite with the same meaning would be
    // noticed.
    const auto switchedOff = {desktop_.userFolder() / "old.desktop",
                              desktop_.systemFolder() / "indexer.desktop"};
    std::vector<std::string> switchedOffBefore;
    for (const auto& entry : switchedOff) {
        switchedOffBefore.push_back(ReadFile(entry));
    }
    ShowActive();
    // An older list on disk, with a path that no imported entry has. Finding it unchanged after
    // the import proves that the import fills only the rows and leaves the file to the save.
    WriteItemFile({{"Old", "/old", true}});
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    EXPECT_EQ(State(), "+... | Btn_SaveItems | Btn_SaveItems" + kBlack);
    EXPECT_EQ(ItemRecordsFromRows(List()), ImportedRecords());
    // Each row shows its application's picture as soon as the list is drawn.
    Window1::Instance().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Window1::Instance()));
    for (int row = 0; row < List().topLevelItemCount(); ++row) {
        const QTreeWidgetItem& item = *List().topLevelItem(row);
        EXPECT_EQ(item.text(kTypeColumn), kApplicationType);
        // Two icons have the same cache key only when they share the same contents, so this
        // compares the pictures without drawing them. The row holds the escaped path, which must
        // be unescaped before it names a file.
        EXPECT_EQ(item.icon(kNameColumn).cacheKey(),
                  FileIcon(UnescapeStoredPath(StoredPathOfRow(item).toStdString())).cacheKey());
        EXPECT_EQ(item.checkState(kHideColumn), Qt::Unchecked);
    }
    EXPECT_TRUE(App::Instance().SavedChange()) << "filling the list is no edit";
    EXPECT_EQ(ReadItemFile().records.value(), (std::vector<ItemRecord>{{"Old", "/old", true}}));
    EXPECT_FALSE(std::filesystem::exists(desktop_.copiesFolder())) << "nothing kept before a save";

    // The person hides one and removes another in the main window before saving.
    List().topLevelItem(1)->setCheckState(kHideColumn, Qt::Checked);
    // takeTopLevelItem() hands the row over to the caller, who must delete it. Row 4 is notes,
    // whose entry has to go on starting at the end of the test.
    delete List().takeTopLevelItem(4);
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    EXPECT_EQ(State(), "++.. | Btn_AddItems | Btn_AddItems" + kBlack);
    // The expected list gets the same two edits as the rows: Chat at 1 is hidden and notes at 4 is
    // dropped, which leaves five records. The user's entries are now expected under their copies.
    auto saved = ImportedRecords(true);
    saved[1].masked = true;
    saved.erase(saved.begin() + 4);
    EXPECT_EQ(ReadItemFile().records.value(), saved);
    EXPECT_EQ(ItemRecordsFromRows(List()), saved);
    EXPECT_FALSE(App::Instance().SavedChange()) << "the wizard's save leaves the flag alone";
    // A saved list is not enough: the launcher is not in the autostart folder yet and the
    // applications still start by themselves. The state becomes Complete only after the last step.
    EXPECT_EQ(CheckTakeover(), TakeoverState::Unfinished);

    // The wizard's save is Lunavel's own: the main window's next save does not take it for
    // another program's change.
    List().topLevelItem(0)->setCheckState(kHideColumn, Qt::Checked);
    // Armed with Cancel, so that a question about a changed file would be answered and noticed
    // instead of blocking the test. No message within the 300 milliseconds is the result wanted.
    ModalAnswerer none(QStringLiteral("Annuler"));
    FindControl<QPushButton>(Window1::Instance(), QStringLiteral("Btn_SaveItems"))->click();
    EXPECT_FALSE(none.wait(std::chrono::milliseconds(300)));
    saved[0].masked = true;
    EXPECT_EQ(ReadItemFile().records.value(), saved);

    ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
    EXPECT_EQ(State(), "+++. | Btn_DeleteItems | Btn_DeleteItems" + kBlack);
    // Reads back the entry just written the way a launch would. The command must come out as the
    // launcher's full path alone, with no arguments.
    const auto planned = PlanLaunch(launcherEntry());
    ASSERT_TRUE(planned) << planned.error().detail;
    EXPECT_EQ(planned->argv, std::vector<std::string>{(bin() / "lnvlauncher").string()});
    // A name that the person reads in the session's startup list, and Lunavel's icon.
    EXPECT_NE(ReadFile(launcherEntry()).find("Name=Lunavel : ouvrir mes applications\n"),
              std::string::npos);
    EXPECT_NE(ReadFile(launcherEntry()).find("Icon=lunavel\n"), std::string::npos);

    // Only the applications of the saved list are turned off: the one removed keeps starting.
    // Those already off in the desktop are left exactly as they were, so nothing is recorded
    // to give back for them.
    ASSERT_TRUE(Press("Btn_DeleteItems").isEmpty());
    EXPECT_EQ(State(), "++++ | Btn_Close | Btn_Close" + kBlack);
    EXPECT_EQ(Listed(), std::vector<std::string>{"notes.desktop"});
    std::vector<std::string> switchedOffAfter;
    for (const auto& entry : switchedOff) {
        switchedOffAfter.push_back(ReadFile(entry));
    }
    // Turning off again an entry that is already off would show here as a changed file.
    EXPECT_EQ(switchedOffAfter, switchedOffBefore);
    EXPECT_EQ(CheckTakeover(), TakeoverState::Complete);
}

TEST_F(WizardSteps, StoredPathsEscapeSpaces) {
    const auto folder = home_.root() / "My Data";
    home_.setEnv("XDG_DATA_HOME", folder.string());
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    ASSERT_EQ(List().topLevelItemCount(), 6);
    // Row 1 is Chat, an entry of the user's folder. A system entry would prove nothing here, since
    // it keeps its own path and never gets one in the data folder.
    const QString stored = StoredPathOfRow(*List().topLevelItem(1));
    EXPECT_EQ(stored.toStdString(),
              home_.root().string() + "/My\\ Data/lunavel/autostart/chat.desktop");
    EXPECT_EQ(ReadItemFile().records.value()[1].path, stored.toStdString());
}

// The desktop's delay before it starts an entry is the imported item's delay, saved with it.
TEST_F(WizardSteps, AnEntrysDelayComesWithItsItem) {
    // The stream is a temporary, closed at the end of this statement, so the line is on disk
    // before the import reads the entry.
    std::ofstream(desktop_.userFolder() / "chat.desktop", std::ios::app)
        << "X-GNOME-Autostart-Delay=7\n";
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    auto expected = ImportedRecords(true);
    // Makes sure that position 1 is still Chat, the entry that was given the delay, before its
    // expected record is changed.
    ASSERT_EQ(expected[1].appname, "Chat");
    expected[1].delaySeconds = 7;
    EXPECT_EQ(ReadItemFile().records.value(), expected);
}

// One message for each reason, naming every entry it concerns.
TEST_F(WizardSteps, ItemsThatCannotRunAreReportedInOneMessageNotListedAndLeftToStart) {
    // Only the programs go; their entries stay in the autostart folder. The import then has two
    // entries with nothing to run, and lists the other four of the six.
    std::filesystem::remove(desktop_.bin() / "chat");
    std::filesystem::remove(desktop_.bin() / "notes");
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french);
        SetInterfaceFrench(french);
        // Each language starts from a wizard opened anew, because the import must be the first
        // step again and not one already done.
        Reopen();
        const auto messages = Press("Btn_importItems");
        EXPECT_EQ(Texts(messages),
                  QStringList(french ? kReadError
                                     : QStringLiteral("Error reading startup applications!")));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().texts.back().contains(QStringLiteral("chat")))
            << messages.front().texts.back().toStdString();
        EXPECT_TRUE(messages.front().texts.back().contains(QStringLiteral("notes")))
            << messages.front().texts.back().toStdString();
        EXPECT_EQ(State(), "+... | Btn_SaveItems | Btn_SaveItems" + kBlack);
        EXPECT_EQ(List().topLevelItemCount(), 4);
    }
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
    ASSERT_TRUE(Press("Btn_DeleteItems").isEmpty());
    EXPECT_EQ(State(), "++++ | Btn_Close | Btn_Close" + kBlack);
    // Both entries were left out of the saved list, and the last step turns off only what that
    // list holds. They keep starting although all four steps succeeded.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"chat.desktop", "notes.desktop"}));
}

// Such an item would make the whole list unreadable at login. A name is only shown, so it loses
// what the list cannot hold instead.
TEST_F(WizardSteps, AnItemWhosePathHoldsAControlCharacterIsReportedNotImportedAndLeftToStart) {
    // The command is a program that exists, so the character in the path is the only reason left
    // to refuse the first two entries.
    const std::string runs =
        "[Desktop Entry]\nType=Application\nExec=" + (desktop_.bin() / "notes").string() + "\n";
    WriteFile(desktop_.userFolder() / "term\x1b[0m.desktop", runs);
    WriteFile(desktop_.systemFolder() / "beep\x07.desktop", runs);
    // Here the character is in the name and the file's path is clean of it, so the entry is
    // imported. The escape character is dropped and the rest stays: the name becomes "Colour[0m".
    WriteFile(desktop_.userFolder() / "colour.desktop", runs + "Name=Colour\x1b[0m\n");
    for (const bool french : {true, false}) {
        SCOPED_TRACE(french);
        SetInterfaceFrench(french);
        Reopen();
        const auto messages = Press("Btn_importItems");
        const QString refusal =
            french ? QStringLiteral("Désolé, le chemin de cet élément contient un caractère qui "
                                    "ne peut pas être enregistré, comme un caractère de contrôle.")
                   : QStringLiteral("Sorry, the path of this item holds a character that cannot "
                                    "be saved, such as a control character.");
        // One message for the reason, naming both entries.
        EXPECT_EQ(Texts(messages), QStringList({refusal}));
        ASSERT_EQ(messages.size(), 1);
        // The message must show the character spelled out, as a backslash followed by x07, never
        // as the raw byte. The quote after .desktop ends the quoted path.
        EXPECT_TRUE(messages[0].texts.back().contains(QStringLiteral("/beep\\x07.desktop\"")))
            << messages[0].texts.back().toStdString();
        EXPECT_TRUE(messages[0].texts.back().contains(QStringLiteral("/term\\x1b[0m.desktop\"")))
            << messages[0].texts.back().toStdString();
        EXPECT_EQ(State(), "+... | Btn_SaveItems | Btn_SaveItems" + kBlack);
        // The six entries of the fixture and colour.desktop; the two refused ones are not counted.
        EXPECT_EQ(List().topLevelItemCount(), 7);
    }
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    auto saved = ImportedRecords(true);
    // The place follows the file name: colour.desktop comes after chat.desktop and before
    // gnome-clock.desktop, although the name Clock would sort before Colour.
    saved.insert(saved.begin() + 2,
                 {"Colour[0m", (desktop_.copiesFolder() / "colour.desktop").string(), false});
    const auto read = ReadItemFile().records;
    ASSERT_TRUE(read) << read.error().detail;
    EXPECT_EQ(*read, saved);

    ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
    ASSERT_TRUE(Press("Btn_DeleteItems").isEmpty());
    EXPECT_EQ(Listed(), (std::vector<std::string>{"beep\x07.desktop", "term\x1b[0m.desktop"}));
}

// The list the person has is never replaced: the import adds to it what it does not hold yet.
TEST_F(WizardSteps, ImportAddsToTheListAndFailsWhenTheFoldersCannotBeRead) {
    const auto own = home_.root() / "own.AppImage";
    WriteScript(own, "exit 0");
    const ItemRow kept{{"Own", own.string(), true}, kApplicationType};
    // The application of the clock's entry, listed from its applications folder.
    const auto clockApp =
        home_.home() / ".local" / "share" / "applications" / "gnome-clock.desktop";
    // The same program as the clock's autostart entry but under another path. Comparing paths
    // alone would therefore list the clock twice.
    WriteDesktopEntry(clockApp, (desktop_.bin() / "clock").string(), "Name=Clock\n");
    AppendItemRows(List(), {kept, ItemRow{{"Clock", clockApp.string()}, kApplicationType}});
    std::filesystem::rename(desktop_.systemFolder(), home_.root() / "aside");
    // The folder must be there and yet impossible to read: a link that leads back to its own name
    // cannot be resolved. A folder that is merely missing is no error, as the tests with nothing
    // to import show.
    std::filesystem::create_symlink("autostart", desktop_.systemFolder());
    const auto messages = Press("Btn_importItems");
    EXPECT_EQ(Texts(messages), QStringList(kReadError));
    EXPECT_EQ(State(), "x... | Btn_importItems | Btn_importItems" + kBlack);
    // The user's folder could still be read, but none of its entries may be added when the other
    // folder fails. The two rows from before are all there is.
    EXPECT_EQ(List().topLevelItemCount(), 2);
    EXPECT_FALSE(std::filesystem::exists(home_.itemFile()));

    // Removes the link itself, not what it points to. It has to go first, since a folder cannot be
    // renamed onto something that is not a folder.
    std::filesystem::remove(desktop_.systemFolder());
    std::filesystem::rename(home_.root() / "aside", desktop_.systemFolder());
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    EXPECT_EQ(State(), "+... | Btn_SaveItems | Btn_SaveItems" + kBlack);
    auto expected = ImportedRecords();
    // The imported Clock is dropped while it is still at position 2; once the two rows are put in
    // front, that position would be Backup. Seven rows are expected: the person's two, then the
    // five new ones.
    expected.erase(expected.begin() + 2);
    expected.insert(expected.begin(),
                    {{"Own", own.string(), true}, {"Clock", clockApp.string(), false}});
    EXPECT_EQ(ItemRecordsFromRows(List()), expected);
}

TEST_F(WizardSteps, SavingAnEmptyListAsksForItemsAndChangesNothing) {
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    List().clear();
    for (const bool french : {true, false}) {
        SetInterfaceFrench(french);
        EXPECT_EQ(Texts(Press("Btn_SaveItems")),
                  QStringList(french ? QStringLiteral("Veuillez commencer par importer ou ajouter "
                                                      "des éléments de démarrage.")
                                     : QStringLiteral("Please start by importing or adding "
                                                      "startup items.")));
        // Having nothing to save is not a failure of the step: its mark stays '.' instead of
        // turning to 'x', and the save remains the button to press.
        EXPECT_EQ(State(), "+... | Btn_SaveItems | Btn_SaveItems" + kBlack);
    }
    EXPECT_FALSE(std::filesystem::exists(home_.itemFile()));
}

TEST_F(WizardSteps, AnItemFileThatCannotBeWrittenFailsTheSaveUntilItCan) {
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    // A folder where the item file should be.
    std::filesystem::create_directories(home_.itemFile());
    for (const bool french : {true, false}) {
        SetInterfaceFrench(french);
        const auto messages = Press("Btn_SaveItems");
        EXPECT_EQ(Texts(messages), QStringList(french ? kSaveError : kSaveErrorEnglish));
        EXPECT_TRUE(messages.front().texts.back().contains(
            QString::fromStdString(home_.itemFile().string())));
        EXPECT_EQ(State(), "+x.. | Btn_SaveItems | Btn_SaveItems" + kBlack);
    }
    // remove() takes away only an empty folder, so this also needs the two failed saves to have
    // left nothing inside it.
    std::filesystem::remove(home_.itemFile());
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    EXPECT_EQ(State(), "++.. | Btn_AddItems | Btn_AddItems" + kBlack);
    // The failed attempts must not have cost any row: the next press saves the complete list, with
    // the copies' paths.
    EXPECT_EQ(ReadItemFile().records.value(), ImportedRecords(true));
}

TEST_F(WizardSteps, ATurnOffThatFailsSaysWhyKeepsWhatWasDoneAndGoesOnWhenPressedAgain) {
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
    // Something in the way of the entry that turns the clock off.
    std::filesystem::create_directories(desktop_.userFolder() / "gnome-clock.desktop");
    for (const bool french : {true, false}) {
        SetInterfaceFrench(french);
        const auto messages = Press("Btn_DeleteItems");
        EXPECT_EQ(Texts(messages),
                  QStringList(french ? QStringLiteral("Les applications au démarrage n'ont pas "
                                                      "pu être désactivées.")
                                     : QStringLiteral("The startup applications could not be "
                                                      "turned off.")));
        EXPECT_TRUE(messages.front().texts.back().contains(QStringLiteral("gnome-clock.desktop")))
            << messages.front().texts.back().toStdString();
        EXPECT_EQ(State(), "+++x | Btn_DeleteItems | Btn_DeleteItems" + kBlack);
    }
    // The entries are turned off in order and the step stops at the first failure. Backup and Chat
    // come before the clock and stay off; notes comes after it and has not been reached.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"gnome-clock.desktop", "notes.desktop"}));

    std::filesystem::remove_all(desktop_.userFolder() / "gnome-clock.desktop");
    EXPECT_TRUE(Press("Btn_DeleteItems").isEmpty());
    EXPECT_EQ(State(), "++++ | Btn_Close | Btn_Close" + kBlack);
    EXPECT_TRUE(Listed().empty());
}

// One way for the launcher's step to fail. arrange breaks the setup just before the presses,
// status is the number expected in the message's "Error %1", and the loop repairs the setup before
// the next case.
struct LauncherFailure {
    const char* what;
    std::function<void(WizardSteps&)> arrange;
    int status;
    const char* detail; // part of the text that says why
};

// On GNOME, the launcher's hidden items need Lunavel's GNOME Shell extension: the launcher's step
// turns it on for the person, through GNOME Shell's own settings; elsewhere it leaves them alone.
TEST_F(WizardSteps, OnGnomeTheLaunchersStepTurnsTheHidingExtensionOn) {
    const std::filesystem::path schemas = "/usr/share/glib-2.0/schemas";
    if (!std::filesystem::exists(schemas / "org.gnome.shell.gschema.xml")) {
        GTEST_SKIP() << "GNOME Shell's settings schema is not installed; scripts/setup --tests "
                        "installs gnome-shell";
    }
    // With the keyfile backend, GSettings writes to a plain file below the configuration folder,
    // which the test can read, and not to the desktop's own settings database.
    home_.setEnv("GSETTINGS_BACKEND", "keyfile");
    home_.setEnv("GSETTINGS_SCHEMA_DIR", schemas.string());
    std::filesystem::create_symlink("/usr/bin/gsettings", bin() / "gsettings");
    const auto settings = home_.configHome() / "glib-2.0" / "settings" / "keyfile";
    // The settings file is kept between the passes, so the desktop without the extension has to
    // come first. In the other order its pass would find what the GNOME pass had written.
    for (const bool gnome : {false, true}) {
        SCOPED_TRACE(gnome ? "GNOME" : "KDE");
        // This variable can hold several names separated by colons, so GNOME must be recognised as
        // one of them and not only when it stands alone.
        home_.setEnv("XDG_CURRENT_DESKTOP", gnome ? "ubuntu:GNOME" : "KDE");
        Reopen();
        ASSERT_TRUE(Press("Btn_importItems").isEmpty());
        ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
        ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
        EXPECT_EQ(ReadFile(settings).find(
                      "enabled-extensions=['lunavel-hider@lunavel.example.org', "
                      "'lunavel-hider-legacy@lunavel.example.org']") != std::string::npos,
                  gnome)
            << ReadFile(settings);
    }
}

TEST_F(WizardSteps, AddingTheLauncherFailsWithItsStatusAndAHint) {
    // The launcher may also be found beside the running program, which here is the test itself. A
    // copy there would let the first case succeed, hence the check before any case is tried.
    const auto besideProgram =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "lnvlauncher";
    ASSERT_FALSE(std::filesystem::exists(besideProgram));
    const std::vector<LauncherFailure> cases{
        {"no launcher installed",
         [this](WizardSteps&) { std::filesystem::remove(installedLauncher()); },
         kLoginItemsFileMissing, "lnvlauncher"},
        {"an installed entry whose program is gone",
         [this](WizardSteps&) { std::filesystem::remove(bin() / "lnvlauncher"); },
         kLoginItemsNotApplication, "lnvlauncher"},
        {"the autostart folder cannot take the entry",
         [this](WizardSteps&) { std::filesystem::create_directories(launcherEntry()); },
         kLoginItemsWriteFailed, "lnvlauncher.desktop"},
    };
    ASSERT_TRUE(Press("Btn_importItems").isEmpty());
    ASSERT_TRUE(Press("Btn_SaveItems").isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The setup is broken once for both languages, so the second press also shows that a
        // failed attempt changes nothing that would let the next one through.
        c.arrange(*this);
        for (const bool french : {true, false}) {
            SetInterfaceFrench(french);
            const auto messages = Press("Btn_AddItems");
            const QString hint =
                french ? QStringLiteral("Erreur %1\nVérifiez la présence du module LNVLauncher "
                                        "(LNVLauncher.desktop dans un dossier d'applications, ou "
                                        "le programme lnvlauncher à côté de lunavel)")
                       : QStringLiteral("Error %1\nCheck that the LNVLauncher module is present "
                                        "(LNVLauncher.desktop in an applications folder, or the "
                                        "lnvlauncher program beside lunavel)");
            EXPECT_EQ(Texts(messages), QStringList(hint.arg(c.status)));
            EXPECT_TRUE(messages.front().texts.back().contains(QString::fromLatin1(c.detail)))
                << messages.front().texts.back().toStdString();
            EXPECT_EQ(State(), "++x. | Btn_AddItems | Btn_AddItems" + kBlack);
            EXPECT_EQ(Listed().size(), 4u) << "nothing is turned off without the launcher";
        }
        // Undoes all three cases without asking which one ran. remove_all() is used because the
        // last case put a folder where the launcher's entry belongs.
        WriteScript(bin() / "lnvlauncher", "exit 0");
        WriteDesktopEntry(installedLauncher(), (bin() / "lnvlauncher").string());
        std::filesystem::remove_all(launcherEntry());
    }
    ASSERT_TRUE(Press("Btn_AddItems").isEmpty());
    EXPECT_EQ(State(), "+++. | Btn_DeleteItems | Btn_DeleteItems" + kBlack);
}

struct NothingCase {
    bool french;
    const char* message;
};

// An empty list keeps the launcher from asking for the setup at every login; a list that is there
// already is the person's, and stays.
TEST_F(Wizard, NothingToImportWritesAnEmptyItemFileUnlessThereIsOneAndLeadsToTheLauncherStep) {
    const std::vector<NothingCase> cases{
        {true, "Aucun élément de démarrage trouvé ! Cliquez sur OK pour continuez l'assistant."},
        {false, "No startup applications found! Click OK to continue the wizard."},
    };
    // Used for its folder paths: the entries it creates are removed at once. The user's folder
    // then stays missing, which must count as empty and not as unreadable.
    AutostartFixture desktop(home_);
    std::filesystem::remove_all(desktop.userFolder());
    std::filesystem::remove_all(desktop.systemFolder());
    // Session components are no applications to take over.
    WriteFile(desktop.systemFolder() / "keyring.desktop",
              "[Desktop Entry]\nType=Application\nExec=true\nNoDisplay=true\n");
    for (const bool listExists : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            SCOPED_TRACE(listExists);
            SetInterfaceFrench(c.french);
            Reopen();
            // Clears what the pass before left behind. Otherwise the second language would find
            // the empty list written for the first and no longer test the case without a file.
            std::filesystem::remove(home_.itemFile());
            if (listExists) {
                ASSERT_TRUE(WriteItemFile({{"Old", "/old", false}}));
            }
            ModalAnswerer answer(QStringLiteral("OK"), 100);
            Find<QPushButton>("Btn_importItems").click();
            ASSERT_EQ(answer.answered().size(), 1);
            EXPECT_EQ(answer.answered().front().texts, QStringList(QString::fromUtf8(c.message)));
            // The save is passed over, as there is nothing to save: its mark stays '.' while the
            // next button is already the launcher's. The colours are grey here instead of black.
            EXPECT_EQ(State(), "+... | Btn_AddItems | Btn_AddItems | #808080 #808080");
            const auto read = ReadItemFile().records;
            ASSERT_TRUE(read);
            const std::vector<ItemRecord> expected =
                listExists ? std::vector<ItemRecord>{{"Old", "/old", false}}
                           : std::vector<ItemRecord>{};
            EXPECT_EQ(*read, expected);
        }
    }
}

// No autostart entries are set up, so the import finds nothing and tries to write the empty list.
// A folder in the item file's place makes that fail.
TEST_F(Wizard, NothingToImportFailsWhenTheEmptyItemFileCannotBeWritten) {
    std::filesystem::create_directories(home_.itemFile());
    ModalAnswerer answer(QStringLiteral("OK"), 100);
    Find<QPushButton>("Btn_importItems").click();
    // First the message that nothing was found, then the one about the file. Only the second makes
    // the step fail, so the import is marked 'x' and can be pressed again.
    ASSERT_EQ(answer.answered().size(), 2);
    EXPECT_EQ(answer.answered().back().texts.front(), kSaveError);
    EXPECT_EQ(State(), "x... | Btn_importItems | Btn_importItems" + kBlack);
}

} // namespace
} // namespace lunavel
