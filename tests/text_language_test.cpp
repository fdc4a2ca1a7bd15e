// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_entry.h"
#include "file_io.h"
#include "item_file.h"
#include "support/fixtures.h"
#include "support/language.h"
#include "system_services.h"
#include "text.h"
#include "text_language.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <locale.h>
#include <string.h>
#include <sys/wait.h>

namespace lunavel {
namespace {

using namespace lunavel::test;
using enum TextLanguage;

// One expectation for Localized: the language to set, the text in its English and French forms,
// the values for %1 and up, and the string that must come out.
struct LocalizedCase {
    TextLanguage language;
    LocalizedText text;
    // One or two values. The test has a call for each of these counts and fails on any other.
    std::vector<std::string_view> values;
    std::string expected;
};

TEST(Localized, PicksTheLanguageAndFillsEachValueOnce) {
    // Filling is a single pass: "open %1" with the value "%2 100%1" gives "open %2 100%1", as
    // markers inside a value are not filled in turn. There is no escape either, so "%%1" with "z"
    // gives "%z", and a marker without a value, or a lone '%', stays as written.
    const std::vector<LocalizedCase> cases{
        {English, {"%1 of %2", "%2 : %1"}, {"a", "b"}, "a of b"},
        {French, {"%1 of %2", "%2 : %1"}, {"a", "b"}, "b : a"},
        {English, {"open %1", ""}, {"%2 100%1"}, "open %2 100%1"},
        {English, {"code %%1", ""}, {"z"}, "code %z"},
        {English, {"%1 and %3, 100%", ""}, {"a"}, "a and %3, 100%"},
    };
    for (const auto& c : cases) {
        const ScopedTextLanguage language(c.language);
        // The braced list has its length fixed where the call is written, so each count of values
        // needs a call of its own.
        switch (c.values.size()) {
        case 1:
            EXPECT_EQ(Localized(c.text, {c.values[0]}), c.expected);
            break;
        case 2:
            EXPECT_EQ(Localized(c.text, {c.values[0], c.values[1]}), c.expected);
            break;
        default:
            FAIL() << "a case has one or two values";
        }
    }
    // Each ScopedTextLanguage ended with its turn of the loop, so the language is again the one
    // the test started in, which has to be English.
    EXPECT_EQ(CurrentTextLanguage(), English) << "each case gives the language back";
}

// A text of the backend, made afresh in the language of the moment.
struct TextCase {
    const char* what;
    // Called once under each language, so it must build its text on every call. A string made
    // beforehand and captured would be the same both times and fail the comparison.
    std::function<std::string()> make;
};

// Makes each text under English, then under French, and checks that each reads as its language.
// The two must also differ, which catches a French form that merely repeats the English one.
void ExpectBothLanguages(const std::vector<TextCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string english;
        {
            // The inner block ends the English scope before the French one starts, so the two
            // never nest.
            const ScopedTextLanguage language(English);
            english = c.make();
            EXPECT_TRUE(ReadsAs(English, english));
        }
        const ScopedTextLanguage language(French);
        const auto french = c.make();
        EXPECT_TRUE(ReadsAs(French, french));
        EXPECT_NE(french, english);
    }
}

// French spacing is a space before "!?:;", plain or no-break as translators write it (Qt's own
// French texts use U+00A0); English has none.
TEST(ReadsAs, TellsFrenchSpacingWhateverTheSpace) {
    const struct {
        TextLanguage language;
        std::string text;
        bool reads;
    } cases[] = {
        {French, "Voir dans :", true},      {French, "Voir dans\u00a0:", true},
        {French, "Voir\u202f!", true},      {French, "Voir dans:", false},
        {English, "Look in:", true},        {English, "Look in :", false},
        {English, "Look in\u00a0:", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The cast makes the result a plain value to compare, since "false" is the right answer
        // for three of the seven rows.
        EXPECT_EQ(bool(ReadsAs(c.language, c.text)), c.reads);
    }
}

// What LaunchRefusal takes besides the item's path, which Describe supplies.
struct RefusalCase {
    LaunchFault fault;
    std::string detail;
    std::string reason;
};

RefusalCase ErrorOf(LaunchFault fault, std::string detail = {}, std::string reason = {}) {
    return {fault, std::move(detail), std::move(reason)};
}

// Turns a case into the user's text for one fixed path, and checks that the path stands in it
// between straight double quotes. As it runs under both languages, the French forms must keep
// those quotes too. The check is an EXPECT because an ASSERT cannot be used in a function that
// returns a value.
std::string Describe(const RefusalCase& refusal) {
    const auto text =
        LaunchRefusal(refusal.fault, "/opt/tool.desktop", refusal.detail, refusal.reason).detail;
    EXPECT_NE(text.find("\"/opt/tool.desktop\""), std::string::npos) << text;
    return text;
}

TEST(BackendTexts, EveryLaunchErrorHasAFrenchForm) {
    using enum LaunchFault;
    std::vector<TextCase> cases;
    // The list is written by hand: a new LaunchFault needs a row here, as nothing else makes this
    // test notice it. WorkingFolder and RelativePath appear with and without their optional part.
    for (const auto& error :
         {ErrorOf(NotFound), ErrorOf(Unreadable, "/opt"), ErrorOf(NotApplication, "/opt"),
          ErrorOf(NotExecutable), ErrorOf(InvalidExec, "/opt"), ErrorOf(ProgramNotFound, "tool"),
          ErrorOf(WorkingFolder, "/opt"), ErrorOf(WorkingFolder, "/opt", "/x"),
          ErrorOf(RelativePath), ErrorOf(RelativePath, "bin/tool"),
          ErrorOf(ExecFailed, "/bin/tool", "/x"), ErrorOf(IsLauncher), ErrorOf(NoTerminal)}) {
        // The error is captured by copy, because the list it comes from is gone when
        // ExpectBothLanguages calls the function after the loop.
        cases.push_back({"a launch error", [error] { return Describe(error); }});
    }
    // Kept out of the list because Describe expects a path in the text, and here there is none.
    cases.push_back({"no path", [] { return LaunchRefusal(EmptyPath, "").detail; }});
    ExpectBothLanguages(cases);
}

// What the backend says of real files, reasons and details included.
class BackendDetails : public ::testing::Test {
protected:
    std::filesystem::path apps() const { return home_.root() / "apps"; }

    // Why the entry with these lines after [Desktop Entry] cannot be launched.
    std::function<std::string()> EntryRefusal(const std::string& name, const std::string& lines) {
        // The file is written at once, while the list of cases is being built; the returned
        // function just plans the launch, so both languages judge the same file. Names must differ
        // within a test, or a later entry would replace an earlier one.
        const auto entry = apps() / (name + ".desktop");
        WriteFile(entry, "[Desktop Entry]\n" + lines);
        return [entry] { return Refusal(entry); };
    }

    // An item that can be launched after all gives "launchable" in both languages, so the
    // comparison in ExpectBothLanguages fails instead of error() being read from a success.
    static std::string Refusal(const std::filesystem::path& item) {
        const auto planned = PlanLaunch(item);
        return planned ? "launchable" : planned.error().detail;
    }

    TempHome home_;
};

TEST_F(BackendDetails, LaunchRefusalsAndItemFileFaultsHaveAFrenchForm) {
    // A folder with an entry's name. The call also creates apps() itself, before the entries below
    // are written there.
    std::filesystem::create_directories(apps() / "folder.desktop");
    // The "too large" row reads the file that the "a link" row wrote, with a limit of 4 that its
    // first line alone exceeds.
    ExpectBothLanguages({
        {"a folder", [&] { return Refusal(apps() / "folder.desktop"); }},
        {"no group", EntryRefusal("group", "")},
        {"a link", EntryRefusal("link", "Type=Link\nURL=x\n")},
        {"no Exec", EntryRefusal("exec", "Type=Application\n")},
        {"an open quote", EntryRefusal("quote", "Type=Application\nExec=\"tool\n")},
        {"an empty Exec", [] { return SplitExecLine("   ").error().detail; }},
        {"only a field code", EntryRefusal("codes", "Type=Application\nExec=%f\n")},
        {"a '%' at the end", EntryRefusal("percent", "Type=Application\nExec=tool %\n")},
        {"an unknown code", EntryRefusal("unknown", "Type=Application\nExec=tool %z\n")},
        {"a file as folder", EntryRefusal("path", "Type=Application\nExec=sh\nPath=/bin/sh\n")},
        {"no program", EntryRefusal("program", "Type=Application\nExec=not-installed-tool\n")},
        {"a broken document",
         [] { return ParseItemDocument("<apps><app></apps>").error().detail; }},
        {"a byte not UTF-8", [] { return ParseItemDocument("<apps>\xff</apps>").error().detail; }},
        {"a forbidden reference", [] { return ParseItemDocument("<a>&#0;</a>").error().detail; }},
        {"a bad reference", [] { return ParseItemDocument("<a>&#xZ;</a>").error().detail; }},
        {"a forbidden character", [] { return ParseItemDocument("<a>\x01</a>").error().detail; }},
        {"too large", [&] { return ReadWholeFile(apps() / "link.desktop", 4).error().detail; }},
        {"an unreadable list",
         [&] {
             // A folder in the place of the item file makes the read fail. The second call, for
             // the other language, finds it there already, which is no error.
             std::filesystem::create_directories(home_.itemFile());
             return ReadItemFile().records.error().detail;
         }},
    });
}

TEST_F(BackendDetails, LoginItemsDetailsHaveAFrenchForm) {
    const auto user = home_.configHome() / "autostart";
    WriteDesktopEntry(user / "tool.desktop", "sh");
    const auto detailOf =
        [](const std::function<LoginItemsResult<>(const LoginItemsList&)>& operation) {
            // The list is opened inside the returned function, at each call, so that a variable
            // changed by the helper below is already in place. The operation is copied, as the
            // parameter may be a temporary.
            return [operation] {
                const auto done = operation(OpenLoginItemsList());
                EXPECT_FALSE(done);
                return done ? std::string() : done.error().detail;
            };
        };
    // The text made while the variable has that value.
    const auto with = [this](const char* name, const std::optional<std::string>& value,
                             const std::function<std::string()>& make) {
        // Sets the variable just around make() and puts the old value back, so the cases stay
        // independent of their order. An empty optional stands for a variable that is not set.
        return [this, name, value, make] {
            const char* old = std::getenv(name);
            // Copied into a string before the change, since the pointer from getenv may not
            // survive it.
            const auto saved = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
            home_.setEnv(name, value);
            auto text = make();
            home_.setEnv(name, saved);
            return text;
        };
    };
    // The last two rows build wait statuses by hand, so no opener has to run: W_EXITCODE(3, 0) is
    // an exit with status 3, and W_EXITCODE(0, SIGTERM) is an end by that signal.
    ExpectBothLanguages({
        {"nothing to insert", detailOf([&](const LoginItemsList& list) {
             return InsertLoginItem(list, "x", apps() / "gone");
         })},
        {"not an application to insert",
         detailOf([&](const LoginItemsList& list) { return InsertLoginItem(list, "x", user); })},
        {"an entry gone before it is turned off", detailOf([&](const LoginItemsList& list) {
             return RemoveLoginItem(list, {"gone.desktop", user / "gone.desktop"});
         })},
        {"a backslash in the copies' folder",
         with("XDG_DATA_HOME", (home_.root() / "data\\home").string(),
              detailOf([&](const LoginItemsList& list) {
                  return RemoveLoginItem(list, {"tool.desktop", user / "tool.desktop"});
              }))},
        {"no autostart folder", with("HOME", std::nullopt,
                                     [] {
                                         const auto snapshot =
                                             SnapshotLoginItems(OpenLoginItemsList());
                                         EXPECT_FALSE(snapshot);
                                         return snapshot ? std::string() : snapshot.error().detail;
                                     })},
        {"no folder for copies",
         with("HOME", std::nullopt, detailOf([&](const LoginItemsList& list) {
                  return RemoveLoginItem(list, {"tool.desktop", user / "tool.desktop"});
              }))},
        {"no autostart folder to give back to",
         with("HOME", std::nullopt, [] { return GiveBackToDesktop().error().detail; })},
        {"no autostart folder to open",
         with("HOME", std::nullopt,
              [] { return OpenLoginItemsSettings([](pid_t, SettingsProgram) {}).error().detail; })},
        {"nothing to show the autostart folder",
         with("PATH", (home_.root() / "empty").string(),
              [] { return OpenLoginItemsSettings([](pid_t, SettingsProgram) {}).error().detail; })},
        {"the folder opener failed",
         [] { return FolderOpenerOutcome(W_EXITCODE(3, 0)).error().detail; }},
        {"the folder opener was stopped",
         [] { return FolderOpenerOutcome(W_EXITCODE(0, SIGTERM)).error().detail; }},
    });
}

// The C library's own reason in a whole French locale. Its words change between releases ("de ce
// type", then "de ce nom"); its language does not.
std::string FrenchReason(int error) {
    // Covers every category, so the words and their encoding come from the same locale. Without
    // that locale the result is empty.
    const locale_t french = ::newlocale(LC_ALL_MASK, kFrenchLocale, nullptr);
    if (french == nullptr) {
        return {};
    }
    // Copied before the locale is freed, as the text may belong to it.
    std::string reason = ::strerror_l(error, french);
    ::freelocale(french);
    return reason;
}

// The system's reasons come in the locale's language, in UTF-8 whatever LC_CTYPE says.
TEST(SystemReasons, FollowTheMessagesLocale) {
    const ScopedTextLanguage language(French);
    // The system's French messages need an installed locale, unlike the backend's own texts, so
    // the test is skipped without one.
    if (!language.systemReasonsFollow()) {
        GTEST_SKIP() << kNoFrenchLocale;
    }
    EXPECT_EQ(ErrnoText(ENOENT), FrenchReason(ENOENT));
    EXPECT_TRUE(ReadsAs(French, ErrnoText(ENOENT)));
    // "Permission non accordée": written for LC_CTYPE's ASCII, each letter it lacks is a '?'.
    const std::string accented = ErrnoText(EACCES);
    EXPECT_TRUE(ReadsAs(French, accented));
    EXPECT_EQ(accented.find('?'), std::string::npos) << accented;
    // Unchanged by the escaping, the text holds nothing that EscapeControls would rewrite.
    EXPECT_EQ(EscapeControls(accented), accented) << "UTF-8 throughout";
    const TempHome home;
    // A plain file where the autostart folder belongs makes the insertion fail with a reason from
    // the system. The script is a real one, so that the item itself is not what gets refused.
    WriteFile(home.configHome() / "autostart", "a file, not a folder");
    WriteScript(home.root() / "tool", "exit 0");
    const auto inserted = InsertLoginItem(OpenLoginItemsList(), "tool", home.root() / "tool");
    ASSERT_FALSE(inserted);
    EXPECT_EQ(inserted.error().kind, kLoginItemsWriteFailed);
    EXPECT_TRUE(ReadsAs(French, inserted.error().detail));
    // The system's reason follows the backend's own words after a French-spaced colon, and the
    // sentence ends with a full stop.
    EXPECT_NE(inserted.error().detail.find(" : N'est pas un dossier."), std::string::npos)
        << inserted.error().detail;
}

} // namespace
} // namespace lunavel
