// SPDX-License-Identifier: GPL-3.0-or-later
#include "autostart.h"
#include "desktop_entry.h"
#include "item_file.h"
#include "support/autostart_fixture.h"
#include "support/fixtures.h"
#include "system_services.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace lunavel {
namespace {

using namespace lunavel::test;
using Words = std::vector<std::string>;

// The lines are put after a valid start of an entry, so a key given again here comes later and
// wins: Type=Link replaces Type=Application, and "Exec=" empties the command.
struct VerdictCase {
    const char* what;
    const char* lines; // after "[Desktop Entry]\nType=Application\nExec=app\n"
    Words desktops;
    AutostartVerdict verdict;
    // Only the case for the launcher's own entry sets another name. Its content is that of a plain
    // application, so the file name alone decides it.
    const char* fileName = "app.desktop";
};

// An entry can fail several rules at once, so the order of the rules is part of what is tested:
// Hidden comes before NoDisplay, and NoDisplay before the search for TryExec.
TEST(AutostartEntry, IsListedOnlyWhenTheDesktopStartsItAsAnApplication) {
    using enum AutostartVerdict;
    // The order counts. With NotShowIn=ubuntu and OnlyShowIn=GNOME, "ubuntu" is looked at first
    // and refuses the entry before GNOME could allow it; with the two keys' values exchanged it
    // allows the entry first.
    const Words gnome{"ubuntu", "GNOME"};
    const std::vector<VerdictCase> cases{
        {"a plain application", "", {}, Listed},
        {"Hidden=true", "Hidden=true\n", {}, Hidden},
        {"Hidden=1, as GLib reads it", "Hidden=1\n", {}, Hidden},
        {"Hidden=True is not a boolean", "Hidden=True\n", {}, Listed},
        {"the last Hidden counts", "Hidden=true\nHidden=false\n", {}, Listed},
        {"not an application", "Type=Link\n", {}, NotApplication},
        {"no Exec", "Exec=\n", {}, NotApplication},
        {"turned off", "X-GNOME-Autostart-enabled=false\n", {}, Disabled},
        {"turned off with 0", "X-GNOME-Autostart-enabled=0\n", {}, Disabled},
        {"turned on", "X-GNOME-Autostart-enabled=true\n", {}, Listed},
        {"only in another desktop", "OnlyShowIn=KDE;\n", gnome, OtherDesktop},
        {"only in a desktop of the list", "OnlyShowIn=KDE;GNOME;\n", gnome, Listed},
        {"only in a desktop, none current", "OnlyShowIn=GNOME;\n", {}, OtherDesktop},
        {"desktop names are compared exactly", "OnlyShowIn=gnome;\n", gnome, OtherDesktop},
        {"not in a current desktop", "NotShowIn=GNOME;\n", gnome, OtherDesktop},
        {"not in another desktop", "NotShowIn=KDE;\n", gnome, Listed},
        {"the first current desktop settles it", "OnlyShowIn=GNOME;\nNotShowIn=ubuntu;\n", gnome,
         OtherDesktop},
        {"the first current desktop allows it", "OnlyShowIn=ubuntu;\nNotShowIn=GNOME;\n", gnome,
         Listed},
        {"a session component", "NoDisplay=true\n", gnome, SessionComponent},
        {"shown in menus", "NoDisplay=false\n", gnome, Listed},
        {"a start phase", "X-GNOME-Autostart-Phase=Initialization\n", gnome, SessionComponent},
        {"an empty start phase", "X-GNOME-Autostart-Phase=\n", gnome, Listed},
        {"TryExec not installed", "TryExec=missing-program\n", {}, ProgramMissing},
        {"TryExec installed", "TryExec=installed-program\n", {}, Listed},
        {"TryExec by absolute path", "TryExec=/opt/installed-program\n", {}, Listed},
        {"TryExec by relative path", "TryExec=bin/installed-program\n", {}, ProgramMissing},
        {"TryExec looked up after the session's rules", "NoDisplay=true\nTryExec=missing-program\n",
         gnome, SessionComponent},
        {"hidden before anything else", "NoDisplay=true\nHidden=true\n", {}, Hidden},
        {"Lunavel's launcher", "", {}, OwnLauncher, "lnvlauncher.desktop"},
    };
    // The relative path is in the set as well, yet its case expects ProgramMissing. A TryExec with
    // a slash that is not an absolute path is therefore refused whatever the lookup would say.
    const std::set<std::string> installed{"installed-program", "/opt/installed-program",
                                          "bin/installed-program"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto entry = DesktopEntry::Parse(
            std::string("[Desktop Entry]\nType=Application\nExec=app\n") + c.lines);
        // The lookup is passed in, so the verdicts depend on this set and not on the programs of
        // the machine that runs the test.
        const AutostartContext context{
            c.desktops, [&](const std::string& program) { return installed.contains(program); }};
        EXPECT_EQ(EvaluateAutostartEntry(c.fileName, entry, context), c.verdict);
    }
    // Here the lookup finds everything and no desktop is current, so the missing [Desktop Entry]
    // group is the only cause left for NotAnEntry.
    const AutostartContext none{{}, [](const std::string&) { return true; }};
    EXPECT_EQ(EvaluateAutostartEntry("app.desktop", DesktopEntry::Parse("[Other]\nExec=a\n"), none),
              NotAnEntry);
}

struct SetKeyCase {
    const char* what;
    const char* before;
    const char* after;
};

// Turning an entry off edits the person's file, so the text is compared byte for byte, comments,
// unknown keys and line ends included.
TEST(AutostartEntry, SettingAKeyKeepsEveryOtherLine) {
    // An existing key is replaced where it stands; a missing one goes directly below the header
    // and takes over the header's line end. A header that ends in a lone CR gets the LF it lacks
    // and so becomes a CR LF line, while a CR in the middle of a value does not end the line.
    // Hidden[fr] and a commented key do not count as the key.
    const std::vector<SetKeyCase> cases{
        {"added under the header", "# mine\n[Desktop Entry]\nType=Application\nX-Unknown=1\n",
         "# mine\n[Desktop Entry]\nHidden=true\nType=Application\nX-Unknown=1\n"},
        {"replaced where it is, spaces and all",
         "[Desktop Entry]\nName=A\nHidden = false\n# note\nExec=a\n",
         "[Desktop Entry]\nName=A\nHidden=true\n# note\nExec=a\n"},
        {"every occurrence, in every main group",
         "[Desktop Entry]\nHidden=false\n[Desktop Entry]\nHidden=0\n",
         "[Desktop Entry]\nHidden=true\n[Desktop Entry]\nHidden=true\n"},
        {"other groups and localised keys untouched",
         "[Desktop Entry]\nExec=a\n[Desktop Action x]\nHidden=false\n",
         "[Desktop Entry]\nHidden=true\nExec=a\n[Desktop Action x]\nHidden=false\n"},
        {"a commented key is not the key", "[Desktop Entry]\n#Hidden=false\nHidden[fr]=x\n",
         "[Desktop Entry]\nHidden=true\n#Hidden=false\nHidden[fr]=x\n"},
        {"CR LF endings kept", "[Desktop Entry]\r\nHidden=false\r\nExec=a",
         "[Desktop Entry]\r\n"
         "Hidden=true\r\nExec=a"},
        {"a header without a line end", "[Desktop Entry]", "[Desktop Entry]\nHidden=true\n"},
        {"a header ending in a lone CR", "[Desktop Entry]\r", "[Desktop Entry]\r\nHidden=true\n"},
        {"blanks after a CR, as the parser reads them", "[Desktop Entry]\r  \nHidden=no\r \n",
         "[Desktop Entry]\r  \nHidden=true\r\n"},
        {"a CR inside a value is part of it", "[Desktop Entry]\nHidden=a\rb\r\n",
         "[Desktop Entry]\nHidden=true\r\n"},
        {"no group at all: one is added after every line", "Exec=a",
         "Exec=a\n[Desktop Entry]\nHidden=true\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto after = SetDesktopEntryKey(c.before, "Hidden", "true");
        EXPECT_EQ(after, c.after);
        // Reading the result back shows that the editor and the parser agree on what a line is. If
        // they did not, the text could look right and the entry still be started.
        EXPECT_TRUE(DesktopEntry::Parse(after).boolean("Hidden", false));
    }
}

// Writes the entry and reads it back by the steps that launching uses. What must survive is the
// list of words, not a certain way of quoting.
TEST(AutostartEntry, TheLaunchersEntryRunsExactlyItsWords) {
    // Covers the characters that have a meaning in an Exec line: quote, backslash, dollar,
    // backtick and percent. The word "%u" must come back as text and not be taken as a field code,
    // and an empty word must not vanish.
    const std::vector<Words> cases{
        {"/usr/bin/lnvlauncher"},
        {"/opt/My Apps/lnvlauncher", "--flag"},
        {R"(/tmp/a"b\c$d`e%f)", "", "%u", " lead and trail "},
        {"/tmp/tab\there", "new\nline", "back\\slash\\"},
    };
    for (const auto& argv : cases) {
        SCOPED_TRACE(argv.front());
        // The name starts with a space and holds a backslash. Written as they are, the space would
        // be trimmed and the backslash read as the start of an escape.
        const auto entry =
            DesktopEntry::Parse(LauncherAutostartText(" Launch\\ LNVLauncher", argv, {}));
        EXPECT_EQ(entry.string("Type"), "Application");
        EXPECT_EQ(entry.string("Name"), " Launch\\ LNVLauncher");
        // No working folder was given, so there must be no Path key at all, rather than an empty
        // one.
        EXPECT_EQ(entry.raw("Path"), std::nullopt);
        // The order undoes the writing layer by layer: string() resolves the escapes of the value,
        // the split resolves the quotes, and the expansion comes last and turns a doubled percent
        // sign back into one.
        const auto split = SplitExecLine(entry.string("Exec"));
        ASSERT_TRUE(split);
        const auto expanded = ExpandFieldCodes(*split, {});
        ASSERT_TRUE(expanded);
        EXPECT_EQ(*expanded, argv);
    }
    const auto inFolder = DesktopEntry::Parse(LauncherAutostartText("L", {"/bin/l"}, "/opt/x y"));
    EXPECT_EQ(inFolder.string("Path"), "/opt/x y");
}

TEST(StoredPath, EscapesEachSpaceAndReadsBackUnchanged) {
    EXPECT_EQ(EscapeStoredPath("/home/me/My Apps/a b.desktop"), "/home/me/My\\ Apps/a\\ b.desktop");
    EXPECT_EQ(EscapeStoredPath("/plain"), "/plain");
    // Two spaces in a row, and characters that are special in XML but not in a stored path:
    // escaping and unescaping have to cancel out for them too.
    for (const char* path : {"/a b/c  d", "/x&<\"y", "/"}) {
        EXPECT_EQ(UnescapeStoredPath(EscapeStoredPath(path)), path);
    }
}

// RemoveLoginItem works on list_, which Snapshot() replaces, so a test that changes the folders or
// the environment takes a new snapshot or opens a list of its own.
class LoginItems : public ::testing::Test {
protected:
    std::vector<LoginItem> Snapshot() {
        // Opened again on each call, so that folders set through the environment since the fixture
        // was built are taken into account.
        list_ = OpenLoginItemsList();
        auto items = SnapshotLoginItems(list_);
        EXPECT_TRUE(items) << items.error().detail;
        // A failure is recorded above and gives an empty list here, so tests check the size or the
        // names before they use an index.
        return items ? *items : std::vector<LoginItem>{};
    }

    std::vector<std::string> SnapshotNames() {
        std::vector<std::string> names;
        for (const auto& item : Snapshot()) {
            names.push_back(item.name);
        }
        return names;
    }

    static std::vector<std::string> ExpectedNames() {
        std::vector<std::string> names;
        for (const auto& listed : AutostartFixture::Expected()) {
            names.push_back(listed.name);
        }
        return names;
    }

    // The order of these members matters, as they are built from top to bottom: the home first,
    // then the autostart folders inside it, and the list last, when there is something for it to
    // open.
    TempHome home_;
    AutostartFixture desktop_{home_};
    LoginItemsList list_ = OpenLoginItemsList();
};

TEST_F(LoginItems, SnapshotHoldsTheApplicationsTheDesktopStartsByFileName) {
    const auto items = Snapshot();
    // Has to stop the test on a mismatch, since the loop uses the same index in both lists.
    ASSERT_EQ(items.size(), AutostartFixture::Expected().size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& expected = AutostartFixture::Expected()[i];
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(items[i].name, expected.name);
        // The file must lie in the right folder, because entries of the same name can exist in
        // both and only the one that counts may be reported.
        EXPECT_EQ(items[i].file,
                  (expected.userOwned ? desktop_.userFolder() : desktop_.systemFolder()) /
                      expected.name);
    }
}

// What the person switched off in the desktop comes with the items on, marked; what Lunavel turned
// off does not, so that a save never takes a turned-off entry for the copy it gives back.
TEST_F(LoginItems, SnapshotWithSwitchedOffItemsLeavesOutWhatLunavelTurnedOff) {
    const auto before = Snapshot();
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.front().name, "backup.desktop");
    // Backup is a system entry, so removing it writes a user entry with Hidden=true and the key
    // X-Lunavel-Turned-Off. That key is what sets it apart from an entry the person switched off.
    ASSERT_TRUE(RemoveLoginItem(list_, before.front()));
    const auto items = SnapshotLoginItems(list_, SwitchedOffItems::Included);
    ASSERT_TRUE(items) << items.error().detail;
    std::vector<std::pair<std::string, bool>> listed;
    for (const auto& item : *items) {
        listed.emplace_back(item.name, item.switchedOff);
    }
    // The user's "updates" only masks the system entry: by itself it runs nothing.
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, bool>>{{"chat.desktop", false},
                                                                 {"gnome-clock.desktop", false},
                                                                 {"indexer.desktop", true},
                                                                 {"notes.desktop", false},
                                                                 {"old.desktop", true}}));
}

// The seconds that the desktop waits before it starts an entry come with its item, switched off
// or not, read as the item file reads a delay.
TEST_F(LoginItems, EachItemCarriesTheDelayThatTheDesktopGivesIt) {
    // The text written into the entry and the seconds read from it. "soon" is no number and gives
    // 0, "-4" is raised to 0 and "700" is cut to 600, so the range is 0 to 600.
    const std::map<std::string, std::pair<std::string, int>> delays{
        {"backup.desktop", {"3", 3}},   {"chat.desktop", {"7", 7}},
        {"notes.desktop", {"soon", 0}}, {"old.desktop", {"700", 600}},
        {"indexer.desktop", {"-4", 0}},
    };
    for (const auto& [name, delay] : delays) {
        // The user's file comes first because it masks a system entry of the same name: a delay
        // added to the masked one would not be read.
        const auto user = desktop_.userFolder() / name;
        std::ofstream(std::filesystem::exists(user) ? user : desktop_.systemFolder() / name,
                      std::ios::app)
            << "X-GNOME-Autostart-Delay=" << delay.first << "\n";
    }
    // list_ was opened before the delays were added, so this also shows that the entries are read
    // when the snapshot is taken.
    const auto items = SnapshotLoginItems(list_, SwitchedOffItems::Included);
    ASSERT_TRUE(items) << items.error().detail;
    std::map<std::string, int> read;
    for (const auto& item : *items) {
        read[item.name] = item.delaySeconds;
    }
    // gnome-clock got no delay line and has to read as 0, like the values that are not usable.
    EXPECT_EQ(read, (std::map<std::string, int>{{"backup.desktop", 3},
                                                {"chat.desktop", 7},
                                                {"gnome-clock.desktop", 0},
                                                {"indexer.desktop", 0},
                                                {"notes.desktop", 0},
                                                {"old.desktop", 600}}));
}

TEST_F(LoginItems, SnapshotReadsTheUserFolderBeforeEachSystemFolderInOrder) {
    const auto second = home_.root() / "etc-xdg-2";
    // XDG_CONFIG_DIRS is a list parted by colons, with the earlier folder taking precedence.
    home_.setEnv("XDG_CONFIG_DIRS", (home_.root() / "etc-xdg").string() + ":" + second.string());
    // An entry of the second system folder is masked by one of the same name before it, and masks
    // nothing before it even when hidden.
    WriteFile(second / "autostart" / "backup.desktop", "[Desktop Entry]\nHidden=true\n");
    // Only "extra" is new. The "old" written next is a valid application, but the earlier entry of
    // that name is switched off and still masks it, so it must not appear.
    WriteDesktopEntry(second / "autostart" / "extra.desktop", "/bin/true");
    WriteDesktopEntry(second / "autostart" / "old.desktop", "/bin/true");
    auto expected = ExpectedNames();
    // The list is in order of file name, which puts "extra" at index 2, after backup and chat and
    // before gnome-clock.
    expected.insert(expected.begin() + 2, "extra.desktop");
    EXPECT_EQ(SnapshotNames(), expected);
}

TEST_F(LoginItems, SnapshotSaysWhatKeepsItFromReadingTheWholeList) {
    // A folder that cannot be listed: a link to itself.
    std::filesystem::remove_all(desktop_.systemFolder());
    // Following the link leads back to the link, so the folder is there but listing it fails. A
    // missing folder is another case and counts as empty.
    std::filesystem::create_symlink("autostart", desktop_.systemFolder());
    // One unreadable folder fails the whole snapshot. A shorter list handed over as complete would
    // hide the entries that could not be seen.
    const auto unreadable = SnapshotLoginItems(OpenLoginItemsList());
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind, kLoginItemsFolderUnreadable);
    EXPECT_NE(unreadable.error().detail.find(desktop_.systemFolder().string()), std::string::npos)
        << unreadable.error().detail;

    // Without HOME there is no telling where the user's folder is, and this has its own status so
    // that the message can say so.
    home_.setEnv("HOME", std::nullopt);
    const auto homeless = SnapshotLoginItems(OpenLoginItemsList());
    ASSERT_FALSE(homeless);
    EXPECT_EQ(homeless.error().kind, kLoginItemsNoUserFolder);
    EXPECT_NE(homeless.error().detail.find("HOME"), std::string::npos);
}

TEST_F(LoginItems, AMissingFolderHoldsNoItem) {
    // A new account may have no autostart folder yet, so a missing one is not an error.
    std::filesystem::remove_all(desktop_.userFolder());
    std::filesystem::remove_all(desktop_.systemFolder());
    EXPECT_TRUE(SnapshotNames().empty());
}

// Resolving writes nothing: a copy of a user's entry is kept only when a list that names it is
// saved, and never through a link at the copy's name.
TEST_F(LoginItems, EntriesResolveToThemselvesAndASavedListKeepsCopiesOfTheUsersOnes) {
    const auto planted = home_.root() / "planted";
    WriteFile(planted, "the person's own file\n");
    std::filesystem::create_directories(desktop_.copiesFolder());
    // The link stands where the copy of chat.desktop is to go. Writing to that name without care
    // would follow it and overwrite the planted file.
    std::filesystem::create_symlink(planted, desktop_.copiesFolder() / "chat.desktop");
    std::vector<ItemRecord> records;
    for (const auto& item : Snapshot()) {
        SCOPED_TRACE(item.name);
        const auto resolved = ResolveLoginItem(item);
        ASSERT_TRUE(resolved) << resolved.error().detail;
        EXPECT_EQ(*resolved, item.file);
        // Stored as the item file stores it, with spaces escaped, because
        // KeepCopiesOfAutostartEntries reads the path from the record and puts the copy's path in
        // its place.
        records.push_back({item.name, EscapeStoredPath(resolved->string()), false});
    }
    // Resolving has been done for all items by now, and still no copy exists.
    EXPECT_FALSE(std::filesystem::exists(desktop_.copiesFolder() / "notes.desktop"));

    ASSERT_TRUE(KeepCopiesOfAutostartEntries(records));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& expected = AutostartFixture::Expected()[i];
        SCOPED_TRACE(expected.name);
        const auto original =
            (expected.userOwned ? desktop_.userFolder() : desktop_.systemFolder()) / expected.name;
        const std::filesystem::path kept = UnescapeStoredPath(records[i].path);
        // A user's entry now points at its copy. A system entry keeps its own path, as the
        // desktop's package and not the person owns that file.
        EXPECT_EQ(kept, expected.userOwned ? desktop_.copiesFolder() / expected.name : original);
        // The planted link has been replaced by a regular file, which is why the file behind it is
        // unchanged at the end.
        EXPECT_FALSE(std::filesystem::is_symlink(kept));
        EXPECT_EQ(ReadFile(kept), ReadFile(original));
    }
    EXPECT_EQ(ReadFile(planted), "the person's own file\n");
}

TEST_F(LoginItems, DisplayNamesAreTheEntrysNameElseTheFileName) {
    Words names;
    for (const auto& item : Snapshot()) {
        names.push_back(ApplicationDisplayName(ResolveLoginItem(item).value()));
    }
    // The notes entry has no usable Name, so its file name without the extension is shown.
    EXPECT_EQ(names, (Words{"Backup", "Chat", "Clock", "notes"}));
    WriteScript(home_.root() / "Documents.AppImage", "exit 0");
    EXPECT_EQ(ApplicationDisplayName(home_.root() / "Documents.AppImage"), "Documents");
    // The file does not exist, yet a name is still needed, for instance to report that the item is
    // gone.
    EXPECT_EQ(ApplicationDisplayName(home_.root() / "gone.desktop"), "gone");
}

struct UnresolvedCase {
    const char* what;
    // Spoils one thing in a home that otherwise holds the usual entries, so that the status can
    // have only that cause.
    std::function<void(TempHome&, const AutostartFixture&)> arrange;
    LoginItemsStatus status;
    const char* detail; // a part of the text that says why
};

// The causes fall into two groups. A missing program already stops the item from resolving; the
// others come up only when a copy has to be written, that is on saving a list or removing the
// item.
TEST_F(LoginItems, AnItemThatCannotBeKeptSaysWhy) {
    const std::vector<UnresolvedCase> cases{
        {"its program is gone: it does not resolve",
         [](TempHome&, const AutostartFixture& d) { std::filesystem::remove(d.bin() / "notes"); },
         kLoginItemsProgramNotFound, "notes"},
        {"no folder for copies",
         [](TempHome& h, const AutostartFixture&) {
             // XDG_CONFIG_HOME is set in exchange for HOME, so the autostart folder can still be
             // found and only the place for the copies is unknown.
             h.setEnv("XDG_DATA_HOME", std::nullopt);
             h.setEnv("HOME", std::nullopt);
             h.setEnv("XDG_CONFIG_HOME", (h.home() / ".config").string());
         },
         kLoginItemsNoDataFolder, "XDG_DATA_HOME"},
        {"the copies folder cannot be made",
         [](TempHome& h, const AutostartFixture&) {
             // A file at this path keeps a folder of that name from being created.
             WriteFile(h.home() / ".local" / "share" / "lunavel", "a file");
         },
         kLoginItemsCopyFailed, "notes.desktop"},
        {"a backslash in the copy's path",
         [](TempHome& h, const AutostartFixture&) {
             // A backslash is the escape sign of a stored path, so a path that holds one itself is
             // refused.
             h.setEnv("XDG_DATA_HOME", (h.root() / "data\\home").string());
         },
         kLoginItemsPathNotStorable, "backslash"},
        {"a control character in its path",
         [](TempHome& h, const AutostartFixture&) {
             // XML 1.0 does not allow this character even in escaped form, so the item file has no
             // way to hold such a path.
             h.setEnv("XDG_DATA_HOME", (h.root() / "data\x1bhome").string());
         },
         kLoginItemsPathCharacterNotStorable, "control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A home for each case, since arrange damages it and the damage must not reach the next
        // case.
        TempHome home;
        AutostartFixture desktop(home);
        c.arrange(home, desktop);
        // Opened after arrange, because some of the cases change the environment from which the
        // folders are found.
        const auto list = OpenLoginItemsList();
        const auto items = SnapshotLoginItems(list).value();
        // Notes is a user's entry and the last by name. A system entry would need no copy, so
        // these failures would not arise for it.
        ASSERT_EQ(items.back().name, "notes.desktop");
        const auto resolved = ResolveLoginItem(items.back());
        if (c.status == kLoginItemsProgramNotFound) {
            ASSERT_FALSE(resolved);
            EXPECT_EQ(resolved.error().kind, c.status);
            EXPECT_NE(resolved.error().detail.find(c.detail), std::string::npos)
                << resolved.error().detail;
            // One item whose program is gone does not keep the others from resolving.
            EXPECT_TRUE(ResolveLoginItem(items.front()));
            continue;
        }
        ASSERT_TRUE(resolved) << resolved.error().detail;
        std::vector<ItemRecord> records{{"notes", EscapeStoredPath(resolved->string()), false}};
        // Saving the list and removing the item go through the same need for a copy, so both have
        // to report the same cause.
        const Status kept = KeepCopiesOfAutostartEntries(records);
        ASSERT_FALSE(kept);
        EXPECT_NE(kept.error().detail.find(c.detail), std::string::npos) << kept.error().detail;
        // Nothing is turned off that could not be kept.
        const auto removed = RemoveLoginItem(list, items.back());
        ASSERT_FALSE(removed);
        EXPECT_EQ(removed.error().kind, c.status);
        // The copy comes first and the removal after it. When the copy fails, the person's only
        // file must still be in place.
        EXPECT_TRUE(std::filesystem::exists(items.back().file));
    }
}

// Removing works in two ways: a user's entry is moved to the copies, while a system entry is
// covered by a user entry of the same name.
TEST_F(LoginItems, RemovingEveryItemLeavesNoneAndLosesNothing) {
    const auto before = Snapshot();
    const auto systemEntries = [&] {
        std::vector<std::string> texts;
        for (const auto& file : std::filesystem::directory_iterator(desktop_.systemFolder())) {
            texts.push_back(ReadFile(file.path()));
        }
        return texts;
    };
    // Read before anything is removed, to show afterwards that no file of the system folder was
    // changed, added or deleted.
    const auto systemBefore = systemEntries();
    const auto chatText = ReadFile(desktop_.userFolder() / "chat.desktop");

    for (const auto& item : before) {
        SCOPED_TRACE(item.name);
        const auto removed = RemoveLoginItem(list_, item);
        EXPECT_TRUE(removed) << removed.error().detail;
    }

    EXPECT_TRUE(Snapshot().empty());
    EXPECT_EQ(systemEntries(), systemBefore);
    // A user entry is gone, its copy kept; a system entry is hidden by a user entry that keeps
    // the rest of it.
    EXPECT_FALSE(std::filesystem::exists(desktop_.userFolder() / "chat.desktop"));
    EXPECT_FALSE(std::filesystem::exists(desktop_.userFolder() / "notes.desktop"));
    EXPECT_EQ(ReadFile(desktop_.copiesFolder() / "chat.desktop"), chatText);
    // Both keys stand directly below the header and the rest of the system entry follows as it
    // was, so the entry remains readable and can be turned on again by changing little.
    EXPECT_EQ(ReadFile(desktop_.userFolder() / "backup.desktop"),
              "[Desktop Entry]\nHidden=true\nX-Lunavel-Turned-Off=true\nType=Application\n"
              "Name=Backup\nExec=" +
                  (desktop_.bin() / "backup").string() + " --daily\n");
    for (const auto& listed : AutostartFixture::Expected()) {
        if (listed.userOwned) {
            // The kept copies must still be something that can be launched, not just files with
            // the right text.
            EXPECT_TRUE(IsApplication(desktop_.copiesFolder() / listed.name)) << listed.name;
        }
    }
}

TEST_F(LoginItems, RemovingAUserEntryThatMasksASystemOneHidesItInPlace) {
    // A user entry with the name of a system entry. Deleting it, as is done with other user
    // entries, would uncover the system one and the desktop would start the program after all, so
    // it is hidden instead.
    const auto mask = desktop_.userFolder() / "backup.desktop";
    WriteFile(mask, "[Desktop Entry]\n# my own\nType=Application\nName=Backup\nExec=" +
                        (desktop_.bin() / "backup").string() + " --hourly\nX-Mine=1\n");
    const auto items = Snapshot();
    // Shows that the user's file is the one listed, and thus the one that the removal below works
    // on.
    ASSERT_EQ(items.front().file, mask);
    const auto removed = RemoveLoginItem(list_, items.front());

    EXPECT_TRUE(removed) << removed.error().detail;
    // The comment and the key X-Mine are still there: only the two keys are added.
    EXPECT_EQ(ReadFile(mask), "[Desktop Entry]\nHidden=true\nX-Lunavel-Turned-Off=true\n"
                              "# my own\nType=Application\n"
                              "Name=Backup\nExec=" +
                                  (desktop_.bin() / "backup").string() + " --hourly\nX-Mine=1\n");
    // Neither the hidden entry nor the system one beneath it is listed any more, so chat has moved
    // up to the first place.
    EXPECT_EQ(SnapshotNames().front(), "chat.desktop");
}

// People link an application's own entry into their autostart folder: turning it off must not
// write into that shared file, which the menus and every user read.
TEST_F(LoginItems, TurningOffALinkedUserEntryReplacesTheLinkNotTheSharedFile) {
    const auto shared = home_.root() / "usr-share" / "applications" / "backup.desktop";
    const std::string sharedText = "[Desktop Entry]\nType=Application\nName=Backup\nExec=" +
                                   (desktop_.bin() / "backup").string() + " --weekly\n";
    WriteFile(shared, sharedText);
    const auto mask = desktop_.userFolder() / "backup.desktop";
    // The user entry is a link and also masks the system's backup entry, so it has to be hidden in
    // place and not removed.
    std::filesystem::create_symlink(shared, mask);
    const auto items = Snapshot();
    ASSERT_EQ(items.front().file, mask);
    // A linked entry is still a valid item and can be launched through the link.
    ASSERT_TRUE(ResolveLoginItem(items.front()));

    const auto removed = RemoveLoginItem(list_, items.front());

    EXPECT_TRUE(removed) << removed.error().detail;
    EXPECT_EQ(ReadFile(shared), sharedText);
    // The link has given way to a regular file with the edited text, and the shared file keeps its
    // content.
    EXPECT_FALSE(std::filesystem::is_symlink(mask));
    EXPECT_EQ(ReadFile(mask), "[Desktop Entry]\nHidden=true\nX-Lunavel-Turned-Off=true\n"
                              "Type=Application\nName=Backup\nExec=" +
                                  (desktop_.bin() / "backup").string() + " --weekly\n");
}

TEST_F(LoginItems, RemovingAUserEntryKeepsItAsItIsThenEvenUnresolved) {
    const auto items = Snapshot();
    ASSERT_EQ(items[1].name, "chat.desktop");
    // Resolved before the file is changed, so that a text remembered from this step would be out
    // of date at the removal.
    ASSERT_TRUE(ResolveLoginItem(items[1]));
    const auto chat = desktop_.userFolder() / "chat.desktop";
    WriteFile(chat, ReadFile(chat) + "Exec=" + (desktop_.bin() / "chat").string() + " --later\n");
    // The copy must match this later text. Keeping the earlier one would lose what the person
    // changed in between.
    const auto changed = ReadFile(chat);
    const auto removed = RemoveLoginItem(list_, items[1]);
    ASSERT_TRUE(removed) << removed.error().detail;
    EXPECT_EQ(ReadFile(desktop_.copiesFolder() / "chat.desktop"), changed);

    const auto notes = ReadFile(items[3].file);
    // Notes has not been resolved in this test: removing makes the copy by itself and does not
    // count on an earlier call.
    const auto removedNotes = RemoveLoginItem(list_, items[3]);
    ASSERT_TRUE(removedNotes) << removedNotes.error().detail;
    EXPECT_EQ(ReadFile(desktop_.copiesFolder() / "notes.desktop"), notes);
    EXPECT_FALSE(std::filesystem::exists(items[3].file));
}

TEST_F(LoginItems, RemovingSaysWhatCouldNotBeDone) {
    const auto items = Snapshot();
    // A file where the user's autostart folder should be: nothing can be written in it.
    std::filesystem::remove_all(desktop_.userFolder());
    // The items were read while the folder was still there. Backup comes from the system folder,
    // so turning it off means writing into the user's folder, which fails here.
    WriteFile(desktop_.userFolder(), "not a folder");
    const auto removed = RemoveLoginItem(list_, items.front());
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, kLoginItemsHideFailed);
    EXPECT_NE(removed.error().detail.find("backup.desktop"), std::string::npos)
        << removed.error().detail;

    home_.setEnv("HOME", std::nullopt);
    // A new list is opened because the one in the fixture was made while HOME was still set.
    const auto homeless = RemoveLoginItem(OpenLoginItemsList(), items.front());
    ASSERT_FALSE(homeless);
    EXPECT_EQ(homeless.error().kind, kLoginItemsNoUserFolder);
}

TEST_F(LoginItems, InsertingTheLauncherWritesItsEntryWhichIsNeverListed) {
    const auto launcher = home_.root() / "build" / "lnvlauncher";
    WriteScript(launcher, "exit 0");
    const auto list = OpenLoginItemsList();
    const auto inserted = InsertLoginItem(list, "Launch LNVLauncher", launcher);
    ASSERT_TRUE(inserted) << inserted.error().detail;
    const auto entry = desktop_.userFolder() / "lnvlauncher.desktop";
    // With its program as TryExec: left behind by a removed package, it starts nothing.
    EXPECT_EQ(ReadFile(entry), "[Desktop Entry]\nType=Application\nTryExec=" + launcher.string() +
                                   "\nName=Launch LNVLauncher\nExec=\"" + launcher.string() +
                                   "\"\nIcon=lunavel\n");
    // Planning the launch shows that the quoted Exec line gives the path back as one word.
    const auto planned = PlanLaunch(entry);
    ASSERT_TRUE(planned);
    EXPECT_EQ(planned->argv, Words{launcher.string()});
    // The new entry lies in the user's folder but is recognised by its file name and left out, so
    // the launcher cannot be added to its own list.
    EXPECT_EQ(SnapshotNames(), ExpectedNames());

    // An installed entry gives its program by full path, whatever PATH holds at login.
    const auto installed = home_.root() / "usr-share" / "applications" / "LNVLauncher.desktop";
    // The Exec line here is a bare program name, which is looked up in PATH at the time of
    // inserting. The written entry must hold the full path, as PATH may differ when the person
    // logs in.
    WriteDesktopEntry(installed, "lnvlauncher", "Path=/tmp\n");
    home_.setEnv("PATH", launcher.parent_path().string());
    const auto again = InsertLoginItem(list, "Launch LNVLauncher", installed);
    ASSERT_TRUE(again) << again.error().detail;
    // The same file is read again: the second insertion has replaced the first entry and not added
    // another.
    const auto replanned = PlanLaunch(entry);
    ASSERT_TRUE(replanned);
    EXPECT_EQ(replanned->argv, Words{launcher.string()});
    // The Path of the installed entry is carried over, so the launcher starts in the same folder
    // as it would from the menus.
    EXPECT_EQ(replanned->workingFolder, "/tmp");
}

struct InsertCase {
    const char* what;
    // Runs before the list is opened, so it may change both files and the environment.
    std::function<std::filesystem::path(TempHome&)> arrange; // gives the file to insert
    LoginItemsStatus status;
};

// The status is what tells the causes apart. An entry whose program is missing shares that of a
// file which is no application, as neither can be started.
TEST_F(LoginItems, InsertingGivesADistinctStatusForEachCause) {
    const std::vector<InsertCase> cases{
        {"no such file", [](TempHome& h) { return h.root() / "missing" / "lnvlauncher"; },
         kLoginItemsFileMissing},
        {"not an application",
         [](TempHome& h) {
             WriteFile(h.root() / "notes.txt", "text");
             return h.root() / "notes.txt";
         },
         kLoginItemsNotApplication},
        {"an entry whose program is missing",
         [](TempHome& h) {
             WriteDesktopEntry(h.root() / "LNVLauncher.desktop", "not-installed-lnvlauncher");
             return h.root() / "LNVLauncher.desktop";
         },
         kLoginItemsNotApplication},
        {"the autostart folder cannot be written",
         [](TempHome& h) {
             // A file where the autostart folder should be, so the launcher is fine and only the
             // writing fails.
             WriteFile(h.configHome() / "autostart", "not a folder");
             WriteScript(h.root() / "lnvlauncher", "exit 0");
             return h.root() / "lnvlauncher";
         },
         kLoginItemsWriteFailed},
        {"no autostart folder at all",
         [](TempHome& h) {
             h.setEnv("HOME", std::nullopt);
             WriteScript(h.root() / "lnvlauncher", "exit 0");
             return h.root() / "lnvlauncher";
         },
         kLoginItemsNoUserFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A home of its own for each case, so that a file or variable set by one case does not
        // change the cause in the next.
        TempHome home;
        const auto file = c.arrange(home);
        const auto inserted = InsertLoginItem(OpenLoginItemsList(), "Launch LNVLauncher", file);
        ASSERT_FALSE(inserted);
        EXPECT_EQ(inserted.error().kind, c.status) << inserted.error().detail;
        EXPECT_FALSE(inserted.error().detail.empty());
        // A failed insertion must leave no entry behind, not even a partial one.
        EXPECT_FALSE(
            std::filesystem::exists(home.configHome() / "autostart" / "lnvlauncher.desktop"));
    }
}

TEST_F(LoginItems, TheLauncherToRegisterIsTheInstalledOneElseTheOneBesideTheProgram) {
    const auto build = home_.root() / "build";
    // The file beside the program has not been created, so this last choice is returned without
    // checking that it exists.
    EXPECT_EQ(LauncherToRegister(build), build / "lnvlauncher");
    const auto system = home_.root() / "usr-share" / "applications" / "LNVLauncher.desktop";
    WriteDesktopEntry(system, "lnvlauncher");
    // Each step adds a better candidate and leaves the others in place, so the result shows the
    // order of preference: the user's own entry, then the system's, then the build folder.
    EXPECT_EQ(LauncherToRegister(build), system);
    const auto own = home_.home() / ".local" / "share" / "applications" / "LNVLauncher.desktop";
    WriteDesktopEntry(own, "lnvlauncher");
    EXPECT_EQ(LauncherToRegister(build), own);
}

} // namespace
} // namespace lunavel
