// SPDX-License-Identifier: GPL-3.0-or-later
// The hider's decisions, without a display: which process made a window, which program that
// process belongs to, how long the watch lasts, which Wayland toplevels a launch made, and how
// sway's IPC messages are read.
#include "app_id_match.h"
#include "client_pid.h"
#include "gnome_shell_probe.h"
#include "hide_request.h"
#include "hide_schedule.h"
#include "json_reader.h"
#include "process_tree.h"
#include "session_probe.h"
#include "support/fixtures.h"
#include "sway_ipc.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>
#include <vector>

namespace lunavel {
namespace {

using namespace std::chrono_literals;

// Takes lines in the layout of /proc/<pid>/stat: pid, name in parentheses, state, parent, process
// group, session. A name may itself hold spaces and parentheses, so the fields have to be counted
// from the last ")". In "77 (a (b) c) R 12 70 60 0" that gives parent 12, skips group 70 and gives
// session 60.
TEST(ProcessStat, ReadsParentSessionAndWhetherTheProcessEnded) {
    struct Case {
        const char* line;
        std::optional<ProcessLinks> links;
    };
    // State Z, a zombie, is what sets `ended`. "77 (sh) S 5 6" stops after the group, so there is
    // no session and the whole line yields nothing rather than half a result.
    const Case cases[] = {
        {"1234 (firefox-esr) S 1 1234 1234 0 -1 4194560 2000 0", ProcessLinks{1, 1234, false}},
        {"77 (a (b) c) R 12 70 60 0", ProcessLinks{12, 60, false}},
        {"77 (two words) Z 12 70 60 0", ProcessLinks{12, 60, true}},
        {"77 ()) S 5 6 7", ProcessLinks{5, 7, false}},
        {"77 (sh) S 5 6", std::nullopt},
        {"77 (sh) S five 6 7", std::nullopt},
        {"77 sh S 5 6 7", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto links = ParseProcessStat(c.line);
        // An ASSERT leaves the test on a mismatch, so past this line a filled `links` means that
        // `c.links` is filled too and may be dereferenced.
        ASSERT_EQ(links.has_value(), c.links.has_value()) << c.line;
        if (links) {
            EXPECT_EQ(links->parent, c.links->parent) << c.line;
            EXPECT_EQ(links->session, c.links->session) << c.line;
            EXPECT_EQ(links->ended, c.links->ended) << c.line;
        }
    }
}

TEST(ProcessStat, ReadsThisProcess) {
    const auto links = ReadProcessLinks(::getpid());
    ASSERT_TRUE(links);
    EXPECT_EQ(links->parent, ::getppid());
    EXPECT_EQ(links->session, ::getsid(0));
    EXPECT_FALSE(links->ended);
    // The test process is itself a running member of its session, so the session has to be in the
    // set even if its leader has quit.
    EXPECT_TRUE(LiveSessions().contains(::getsid(0)));
}

// The value is a list so that a case can carry no word, one word or two; a well-formed pid has
// exactly one.
struct ClientId {
    std::uint32_t mask;
    std::vector<std::uint32_t> value;
};

// A QueryClientIds reply laid out as the X server sends it: a 32-byte header, then each id as
// its client, its mask, its length in bytes and its value.
std::vector<std::uint32_t> ClientIdsReply(const std::vector<ClientId>& ids) {
    constexpr std::uint32_t kClient = 0x00a00000;
    // Room for the header comes first, as 32 / 4 = 8 zero words, so that the ids land behind it.
    // Its fields depend on the final size and are filled in last.
    std::vector<std::uint32_t> words(sizeof(xcb_res_query_client_ids_reply_t) / 4);
    for (const auto& id : ids) {
        // The length is in bytes while the value is held in 4-byte words: {4242} is sent as length
        // 4, {4242, 7} as length 8.
        words.insert(words.end(),
                     {kClient, id.mask, static_cast<std::uint32_t>(id.value.size() * 4)});
        words.insert(words.end(), id.value.begin(), id.value.end());
    }
    xcb_res_query_client_ids_reply_t header{};
    header.response_type = XCB_RES_QUERY_CLIENT_IDS;
    // X11 counts a reply's length in 4-byte units beyond the first 32 bytes. One id with one value
    // makes 8 + 3 + 1 = 12 words, hence a length of 4.
    header.length = static_cast<std::uint32_t>(words.size() - 8);
    header.num_ids = static_cast<std::uint32_t>(ids.size());
    std::memcpy(words.data(), &header, sizeof header);
    return words;
}

// A pid is accepted when its mask says local pid, its value is a single word and the number is
// above 1 and fits pid_t. 0x80000000 would turn negative in a 32-bit pid_t, and 0 and 1 name no
// program that could have been launched.
TEST(LocalClientPid, TakesThePidThatTheServerGives) {
    constexpr auto kPid = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID;
    constexpr auto kXid = XCB_RES_CLIENT_ID_MASK_CLIENT_XID;
    struct Case {
        const char* what;
        std::vector<ClientId> ids;
        std::optional<pid_t> pid;
    };
    const Case cases[] = {
        {"a local client", {{kPid, {4242}}}, 4242},
        {"its resource id, then its pid", {{kXid, {0x00a00000}}, {kPid, {4242}}}, 4242},
        {"a remote client: no pid", {{kXid, {0x00a00000}}}, std::nullopt},
        {"no such client", {}, std::nullopt},
        {"a pid of no value", {{kPid, {}}}, std::nullopt},
        {"a pid of two values", {{kPid, {4242, 7}}}, std::nullopt},
        {"init", {{kPid, {1}}}, std::nullopt},
        {"no process", {{kPid, {0}}}, std::nullopt},
        {"beyond any pid", {{kPid, {0x80000000}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto reply = ClientIdsReply(c.ids);
        // The cast relies on the buffer being made of 32-bit words, which gives the reply its
        // alignment, and on `reply` outliving the call.
        EXPECT_EQ(LocalClientPid(
                      *reinterpret_cast<const xcb_res_query_client_ids_reply_t*>(reply.data())),
                  c.pid)
            << c.what;
    }
}

TEST(OwningProgram, FollowsParentsAndSessions) {
    // 100 and 200 were launched (each leads its own session); 300 was launched plainly.
    const std::map<pid_t, ProcessLinks> table{
        {100, {10, 100, false}},  // launched hidden, its parent the launcher
        {101, {100, 100, false}}, // its child
        {102, {1, 100, false}},   // a grandchild whose parent quit: re-parented, same session
        {103, {101, 103, false}}, // a child that started a session of its own
        {200, {10, 200, false}},  {300, {10, 300, false}}, // the same program, launched plainly
        {301, {300, 300, false}}, {10, {1, 5, false}},     // the launcher
    };
    // Pids outside the table, 1 and 999 among them, yield nothing, which is how a climb through
    // the parents comes to its end.
    const ProcessLookup lookup = [&table](pid_t pid) -> std::optional<ProcessLinks> {
        const auto found = table.find(pid);
        return found != table.end() ? std::optional(found->second) : std::nullopt;
    };
    // 300 has the same parent as 100 and 200 but is left out here, so a shared launcher must not
    // be enough to claim a process.
    const std::set<pid_t> watched{100, 200};
    // Both links are needed. 102 has parent 1 and is found through session 100 alone; 103 leads
    // session 103 and is found through its parent 101. For 301 the climb goes 300, 10, 1 and meets
    // nothing watched, so it has no owner.
    const std::pair<pid_t, std::optional<pid_t>> cases[] = {
        {100, 100},          {101, 100},         {102, 100},
        {103, 100},          {200, 200},         {300, std::nullopt},
        {301, std::nullopt}, {10, std::nullopt}, {999, std::nullopt},
    };
    for (const auto& [pid, owner] : cases) {
        EXPECT_EQ(OwningProgram(pid, watched, lookup), owner) << pid;
    }
}

// Each request is written, compared with the exact line and read back, so the two directions
// cannot drift apart. Requests that leave out the last two members expect "hide", which pins the
// defaults to hide without report.
TEST(HideRequest, ALineCarriesThePidTheNamesOfTheWindowsAndWhatToDo) {
    struct Case {
        const char* what;
        HideRequest request;
        std::string line;
    };
    // A name holding a tab or a line break is sent empty, since it would otherwise add a field or
    // end the line early: {7, "a\tb", "c\nd", "e"} keeps just "e", still in fourth place.
    const Case cases[] = {
        {"all names",
         {42, "Foot", "org.example.Editor", "foot"},
         "42\tFoot\torg.example.Editor\tfoot\thide\n"},
        {"none", {42, "", "", ""}, "42\t\t\t\thide\n"},
        {"a tab or a line break in a name", {7, "a\tb", "c\nd", "e"}, "7\t\t\te\thide\n"},
        {"report only", {42, "", "tray", "tray", false, true}, "42\t\ttray\ttray\treport\n"},
        {"hide and report", {42, "", "", "", true, true}, "42\t\t\t\thide report\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatHideRequest(c.request), c.line) << c.what;
        // The parser takes a line without its line break, so the last character is cut off first.
        const auto read = ParseHideRequest(std::string_view(c.line).substr(0, c.line.size() - 1));
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->pid, c.request.pid) << c.what;
        // The executable is the fourth field, so it reads back correctly just when empty names
        // before it keep their places.
        EXPECT_EQ(read->executable, c.request.executable) << c.what;
        EXPECT_EQ(read->hide, c.request.hide) << c.what;
        EXPECT_EQ(read->report, c.request.report) << c.what;
    }
    // A launcher of an older build sends the pid alone, or the names without what to do: hide.
    for (const std::string_view older : {"315", "315\tFoot\tfoot\tfoot"}) {
        const auto read = ParseHideRequest(older);
        ASSERT_TRUE(read) << older;
        EXPECT_EQ(read->pid, 315) << older;
        EXPECT_TRUE(read->hide) << older;
        EXPECT_FALSE(read->report) << older;
    }
    // Words a later launcher may add are passed over.
    const auto later = ParseHideRequest("315\t\t\t\treport raise");
    ASSERT_TRUE(later);
    EXPECT_FALSE(later->hide);
    EXPECT_TRUE(later->report);
    // The pid must be a bare number above 1 that fills its field. A missing fifth field means
    // hide, but one that is present needs at least one known word, in lower case: "report raise"
    // passes, while "raise", "Hide" and an empty field fail.
    for (const std::string_view bad : {"", "1", "0", "-5", "12a", " 12", "12 \tx", "\t12",
                                       "12\t\t\t\t", "12\t\t\t\traise", "12\t\t\t\tHide"}) {
        EXPECT_FALSE(ParseHideRequest(bad)) << bad;
    }
}

TEST(FirstWindowReport, ALineCarriesThePidAlone) {
    EXPECT_EQ(FormatFirstWindowReport(4242), "4242\n");
    EXPECT_EQ(ParseFirstWindowReport("4242"), 4242);
    // A report is the pid and nothing more, so "4242\thide" is refused instead of being read up to
    // the tab.
    for (const std::string_view bad : {"", "1", "0", "-4242", "4242 ", "42x", "4242\thide"}) {
        EXPECT_EQ(ParseFirstWindowReport(bad), std::nullopt) << bad;
    }
}

TEST(AppIdMatch, TheEntrysWindowClassElseItsIdOrProgramWithoutCase) {
    struct Case {
        const char* what;
        HideRequest request;
        std::string_view appId;
        bool matches;
    };
    // A window class, when set, settles the matter: with "Gimp" given, app_id "editor" fails
    // although both other names equal it. The comparison is of whole names, so "edit" does not
    // match "editor". An empty app_id fails even against empty names, or a window without one
    // would match a request without names.
    const Case cases[] = {
        {"window class", {2, "Gimp", "gimp-2.10", "gimp-2.10"}, "gimp", true},
        {"window class decides alone", {2, "Gimp", "editor", "editor"}, "editor", false},
        {"desktop file ID", {2, "", "org.example.Editor", "editor"}, "org.example.editor", true},
        {"executable", {2, "", "My Editor", "foot"}, "FOOT", true},
        {"another program", {2, "", "editor", "editor"}, "foot", false},
        {"a part of the name", {2, "", "editor", "editor"}, "edit", false},
        {"no app_id", {2, "", "editor", "editor"}, "", false},
        {"no names", {2, "", "", ""}, "", false},
        {"letters beyond ASCII are compared as they are", {2, "", "éditeur", ""}, "Éditeur", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppIdMatches(c.request, c.appId), c.matches) << c.what;
    }
}

TEST(AppIdMatch, TheNamesGivenToGnomeShellAreTheOnesMatched) {
    struct Case {
        HideRequest request;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{2, "Gimp", "gimp-2.10", "gimp-2.10"}, {"Gimp"}},
        {{2, "", "org.example.Editor", "editor"}, {"org.example.Editor", "editor"}},
        {{2, "", "", "foot"}, {"foot"}},
        {{2, "", "", ""}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppIdsOfLaunch(c.request), c.names) << c.request.executable;
        for (const auto& name : c.names) {
            EXPECT_TRUE(AppIdMatches(c.request, name)) << name;
        }
    }
}

TEST(AppIdMatch, OnlyToplevelsNewSinceTheLaunch) {
    const HideRequest editor{2, "", "editor", "editor"};
    // Five toplevels were there when the program was launched.
    struct Case {
        std::uint64_t arrival;
        std::string_view appId;
        bool ofLaunch;
    };
    // Arrivals count from 1, so with five present before the launch, 5 is the last old toplevel
    // and 6 the first new one. Arrival 7 is new but has another app_id, so both conditions must
    // hold.
    const Case cases[] = {{3, "editor", false},
                          {5, "editor", false},
                          {6, "editor", true},
                          {9, "editor", true},
                          {7, "foot", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsToplevelOfLaunch(editor, 5, c.arrival, c.appId), c.ofLaunch)
            << c.arrival << " " << c.appId;
    }
}

TEST(WaylandHidingHere, FollowsWhatTheCompositorOffersAndHowItAnswered) {
    const std::string plasma = "org_kde_plasma_window_management";
    const std::string toplevels = "zwlr_foreign_toplevel_manager_v1";
    const std::string kwin = "org_kde_plasma_virtual_desktop_management";
    // sway offers some org_kde_kwin_ globals too.
    const std::string decoration = "org_kde_kwin_server_decoration_manager";
    // `knownToIgnore` carries the outcome of an earlier try. It is what separates the two sway
    // cases, whose interfaces are identical.
    struct Case {
        const char* what;
        std::vector<std::string> interfaces;
        bool knownToIgnore;
        HidingHere hiding;
    };
    // The decoration global appears in both a KWin and a sway case, so a match on the prefix
    // org_kde_kwin_ would mistake one for the other. The virtual desktop interface without window
    // management is what yields NotGranted.
    const Case cases[] = {
        {"KWin, granted", {"wl_seat", kwin, plasma}, false, HidingHere::Available},
        {"KWin, not granted", {"wl_seat", kwin, decoration}, false, HidingHere::NotGranted},
        {"labwc", {"wl_seat", toplevels}, false, HidingHere::Available},
        {"sway, before a try", {"wl_seat", decoration, toplevels}, false, HidingHere::Available},
        {"sway, after a try",
         {"wl_seat", decoration, toplevels},
         true,
         HidingHere::CompositorIgnores},
        {"GNOME", {"wl_seat", "gtk_shell1"}, false, HidingHere::NoWayToMinimise},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JudgeWaylandHiding(c.interfaces, c.knownToIgnore), c.hiding) << c.what;
    }
}

TEST(GnomeShellHidingHere, FollowsTheExtensionTheShellsVersionAndTheSettings) {
    const std::string modules = "lunavel-hider@lunavel.example.org";
    const std::string legacy = "lunavel-hider-legacy@lunavel.example.org";
    const GnomeShellSettings on{{"other@example.org", legacy, modules}, {}, false};
    const GnomeShellSettings off{{"other@example.org"}, {}, false};
    struct Case {
        const char* what;
        GnomeShellFacts facts;
        HidingHere hiding;
    };
    const Case cases[] = {
        {"running", {true, std::nullopt, {}, std::nullopt}, HidingHere::Available},
        {"43, turned on, not loaded",
         {false, "43.9", {legacy, modules}, on},
         HidingHere::ExtensionAtNextLogin},
        {"43, not turned on", {false, "43.9", {legacy, modules}, off}, HidingHere::ExtensionOff},
        {"43, switched off by name",
         {false, "43.9", {legacy}, GnomeShellSettings{{legacy}, {legacy}, false}},
         HidingHere::ExtensionOff},
        {"43, every extension switched off",
         {false, "43.9", {legacy}, GnomeShellSettings{{legacy}, {}, true}},
         HidingHere::ExtensionsSwitchedOff},
        {"43, only the form for 45 on",
         {false, "43.9", {legacy, modules}, GnomeShellSettings{{modules}, {}, false}},
         HidingHere::ExtensionOff},
        {"43, only the form for 45 installed",
         {false, "43.9", {modules}, on},
         HidingHere::ExtensionMissing},
        {"44", {false, "44.2", {legacy}, on}, HidingHere::ExtensionAtNextLogin},
        {"47", {false, "47.rc", {modules}, on}, HidingHere::ExtensionAtNextLogin},
        {"nothing installed", {false, "46.0", {}, on}, HidingHere::ExtensionMissing},
        {"an older shell", {false, "42.5", {legacy, modules}, on}, HidingHere::ShellUnsupported},
        {"a newer shell", {false, "50.1", {legacy, modules}, on}, HidingHere::ShellUnsupported},
        {"not a prefix of a listed one",
         {false, "445.0", {legacy, modules}, on},
         HidingHere::ShellUnsupported},
        {"no version told", {false, std::nullopt, {modules}, on}, HidingHere::ExtensionAtNextLogin},
        {"settings that cannot be read",
         {false, "43.9", {legacy}, std::nullopt},
         HidingHere::ExtensionOff},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JudgeGnomeShellHiding(c.facts), c.hiding) << c.what;
    }
}

// The UUIDs that the build gives the forms are those that Lunavel turns on.
TEST(GnomeShellHidingHere, TheFormsAreTheExtensionsThatLunavelTurnsOn) {
    std::vector<std::string_view> forms;
    for (const auto& form : kGnomeShellForms) {
        forms.push_back(form.uuid);
    }
    EXPECT_TRUE(std::ranges::is_permutation(forms, kHidingExtensions));
    EXPECT_EQ(FormForShell("43.9")->uuid, "lunavel-hider-legacy@lunavel.example.org");
    EXPECT_EQ(FormForShell("45.0")->uuid, "lunavel-hider@lunavel.example.org");
}

TEST(WaylandHidingHere, TheAnswerOfEachCompositorIsRemembered) {
    const test::TempHome home;
    const auto list = home.root() / "state" / "lunavel" / "ignoring";
    // Nothing has been remembered yet, and that counts as "not known to ignore" rather than as a
    // failure.
    EXPECT_FALSE(IsKnownToIgnore(list, "/usr/bin/sway"));
    RememberAnswer(list, "/usr/bin/sway", true);
    RememberAnswer(list, "/usr/bin/other", true);
    // Remembering the same compositor again must not add a second line; the order stays that of
    // the first additions.
    RememberAnswer(list, "/usr/bin/sway", true);
    EXPECT_EQ(test::ReadFile(list), "/usr/bin/sway\n/usr/bin/other\n");
    // A compositor that minimises after an update is taken off the list.
    RememberAnswer(list, "/usr/bin/sway", false);
    EXPECT_FALSE(IsKnownToIgnore(list, "/usr/bin/sway"));
    EXPECT_TRUE(IsKnownToIgnore(list, "/usr/bin/other"));
    // Taking off a compositor that was not listed leaves the other entries as they were.
    RememberAnswer(list, "/usr/bin/labwc", false);
    EXPECT_EQ(test::ReadFile(list), "/usr/bin/other\n");
}

TEST(Json, ReadsStringsWithTheirEscapes) {
    struct Case {
        const char* json;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {R"("plain")", "plain"},
        {R"("")", ""},
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("caf\u00e9 \u20AC")", "caf\u00e9 \u20ac"},
        {R"("\ud83d\ude00")", "\U0001F600"},
        {R"("\ud83dx")", "\ufffdx"}, // a surrogate alone
        {R"("\ude00\ud83d")", "\ufffd\ufffd"},
        {"\"d\xc3\xa9j\xc3\xa0\"", "d\u00e9j\u00e0"},
        {R"("\u00")", std::nullopt},
        {R"("\u00g0")", std::nullopt},
        {R"("\x")", std::nullopt},
        {"\"line\nbreak\"", std::nullopt}, // control characters are escaped
        {R"("open)", std::nullopt},
        {R"("a" "b")", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = ParseJson(c.json);
        ASSERT_EQ(value.has_value(), c.text.has_value()) << c.json;
        if (value) {
            EXPECT_EQ(value->string(), c.text) << c.json;
        }
    }
}

TEST(Json, ReadsWholeNumbersAndPassesOverOthers) {
    struct Case {
        const char* json;
        bool valid;
        std::optional<std::int64_t> integer;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"-17", true, -17},
        {"94", true, 94},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", true, std::nullopt}, // too large for an id
        {"1.5", true, std::nullopt},
        {"2e3", true, std::nullopt},
        {"-0.25E-2", true, std::nullopt},
        {"01", false, std::nullopt},
        {"1.", false, std::nullopt},
        {".5", false, std::nullopt},
        {"- 1", false, std::nullopt},
        {"+1", false, std::nullopt},
        {"1e", false, std::nullopt},
        {"0x10", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto value = ParseJson(c.json);
        ASSERT_EQ(value.has_value(), c.valid) << c.json;
        if (value) {
            EXPECT_EQ(value->kind(), JsonValue::Kind::Number) << c.json;
            EXPECT_EQ(value->integer(), c.integer) << c.json;
        }
    }
}

TEST(Json, ReadsAWindowEventOfSway) {
    const auto event = ParseJson(R"( {"change": "new", "container": {"id": 5, "type": "con",
        "name": null, "focused": false, "visible": true, "pid": 15410, "rect": {"x": 0,
        "width": 1024.5}, "nodes": [], "floating_nodes": [ {"id": 7}, {"id": 8, "pid": 3} ],
        "app_id": "org.freedesktop.weston.wayland-terminal", "shell": "xdg_shell",
        "marks": [], "pid": 15411}}
    )");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->member("change")->string(), "new");
    const auto* container = event->member("container");
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->kind(), JsonValue::Kind::Object);
    EXPECT_EQ(container->member("id")->integer(), 5);
    EXPECT_EQ(container->member("pid")->integer(), 15411) << "the last of a name twice";
    EXPECT_EQ(container->member("visible")->boolean(), true);
    EXPECT_EQ(container->member("focused")->boolean(), false);
    EXPECT_EQ(container->member("name")->kind(), JsonValue::Kind::Null);
    EXPECT_EQ(container->member("name")->string(), std::nullopt);
    EXPECT_EQ(container->member("shell")->string(), "xdg_shell");
    EXPECT_EQ(container->member("missing"), nullptr);
    EXPECT_EQ(container->member("nodes")->items().size(), 0u);
    const auto& floating = container->member("floating_nodes")->items();
    ASSERT_EQ(floating.size(), 2u);
    EXPECT_EQ(floating[1].member("pid")->integer(), 3);
    // Only arrays have items, only objects members.
    EXPECT_TRUE(container->items().empty());
    EXPECT_EQ(floating[0].member("id")->member("id"), nullptr);
}

TEST(Json, RefusesWhatIsNotJson) {
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    const std::string fine = std::string(100, '[') + std::string(100, ']');
    EXPECT_TRUE(ParseJson(fine));
    for (const std::string_view bad : std::initializer_list<std::string_view>{
             "", " ", "{", "}", "[1,]", "[,1]", "{\"a\":}", "{\"a\" 1}", "{\"a\":1,}", "{a:1}",
             "{1:1}", "[1 2]", "tru", "nul", "True", "[true] x", "'a'", std::string_view(deep)}) {
        EXPECT_FALSE(ParseJson(bad)) << bad.substr(0, 20);
    }
    EXPECT_TRUE(ParseJson(" \t\r\n[ true , false , null , {} , [] ] \n"));
}

TEST(SwayMessage, ComesWholeWithItsTypeAndPayload) {
    const std::string first = EncodeSwayMessage(kSwayWindowEvent, R"({"change":"new"})");
    const std::string second = EncodeSwayMessage(0, "[]");
    EXPECT_EQ(first.substr(0, 6), "i3-ipc");
    EXPECT_EQ(first.size(), 14u + 16u);
    // Bytes arrive in any pieces: a message is taken once it is all there.
    std::string received;
    bool corrupt = false;
    std::vector<SwayMessage> taken;
    for (const char byte : first + second) {
        received += byte;
        while (auto message = TakeSwayMessage(received, corrupt)) {
            taken.push_back(std::move(*message));
        }
    }
    EXPECT_FALSE(corrupt);
    EXPECT_TRUE(received.empty());
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].type, kSwayWindowEvent);
    EXPECT_EQ(taken[0].payload, R"({"change":"new"})");
    EXPECT_EQ(taken[1].type, 0u);
    EXPECT_EQ(taken[1].payload, "[]");

    // Bytes that are no message, or one far larger than any sway sends.
    for (std::string bad : {std::string("i3-ipx"), std::string("x"),
                            EncodeSwayMessage(0, "").replace(6, 4, "\xff\xff\xff\xff")}) {
        corrupt = false;
        EXPECT_FALSE(TakeSwayMessage(bad, corrupt));
        EXPECT_TRUE(corrupt);
    }
}

// A bound of 60 s and a grace of 2 s are shared by the tests below. Times are passed in as offsets
// from `start_`, so no test has to sleep. `start_` must stay declared before `schedule_`, because
// members are initialised in that order and the second reads the first.
class Schedule : public ::testing::Test {
protected:
    using Clock = HideSchedule::Clock;
    const Clock::time_point start_ = Clock::now();
    HideSchedule schedule_{start_, 60s, 2s};
};

TEST_F(Schedule, AProgramIsWatchedUntilItsBound) {
    // Watched from 5 s, the program is bound to 5 + 60 = 65 s, and that moment is already outside.
    // The later questions go back to 6 s and still expect 65 s, so asking about a later time must
    // not discard the program.
    schedule_.watch(100, start_ + 5s);
    EXPECT_TRUE(schedule_.accepting(start_ + 64s).contains(100));
    EXPECT_FALSE(schedule_.accepting(start_ + 65s).contains(100));
    EXPECT_FALSE(schedule_.accepting(start_ + 6s).contains(200));
    EXPECT_EQ(schedule_.nextChange(start_ + 6s), start_ + 65s);
}

TEST_F(Schedule, FurtherFirstWindowsAreHiddenDuringTheGrace) {
    schedule_.watch(100, start_);
    schedule_.watch(200, start_);
    schedule_.windowHidden(100, start_ + 10s);
    schedule_.windowHidden(100, start_ + 11s); // a second window does not prolong the grace
    EXPECT_TRUE(schedule_.accepting(start_ + 11s).contains(100));
    // The first hidden window at 10 s sets the end to 10 + 2 = 12 s. Had the second window at 11 s
    // restarted the grace, this would be 13 s. Program 200 keeps its own bound.
    EXPECT_EQ(schedule_.nextChange(start_ + 11s), start_ + 12s);
    EXPECT_FALSE(schedule_.accepting(start_ + 12s).contains(100));
    EXPECT_EQ(schedule_.accepting(start_ + 12s), std::set<pid_t>{200});
}

TEST_F(Schedule, EndsOnceNoProgramIsWatchedAndNoneCanCome) {
    schedule_.watch(100, start_);
    schedule_.watch(200, start_);
    // Hidden at 1 s, program 100 is in its grace until 3 s, while 200 drops out at once by ending.
    // At 4 s nothing is watched, yet the open input keeps the schedule going; once it is closed, 3
    // s is the end.
    schedule_.windowHidden(100, start_ + 1s);
    schedule_.programEnded(200);
    EXPECT_FALSE(schedule_.accepting(start_ + 1s).contains(200));
    EXPECT_FALSE(schedule_.finished(start_ + 4s)); // the launcher may still send programs
    schedule_.inputClosed();
    EXPECT_FALSE(schedule_.finished(start_ + 2s));
    EXPECT_TRUE(schedule_.finished(start_ + 3s));
}

TEST_F(Schedule, EndsAtTheBoundWhenNothingComes) {
    // With the input open and no program sent, the bound counts from the start of the schedule
    // itself.
    EXPECT_FALSE(schedule_.finished(start_ + 59s));
    EXPECT_EQ(schedule_.nextChange(start_), start_ + 60s);
    EXPECT_TRUE(schedule_.finished(start_ + 60s));

    // A late launch extends the watch by one bound from that launch, no more.
    HideSchedule late(start_, 60s, 2s);
    // 50 + 60 = 110 s, so the program's bound outlasts the schedule's first one of 60 s.
    late.watch(100, start_ + 50s);
    EXPECT_FALSE(late.finished(start_ + 109s));
    EXPECT_TRUE(late.finished(start_ + 110s));
}

TEST_F(Schedule, WithTheLauncherGoneAndNoProgramTheWatchIsOver) {
    // Closing the input removes the reason to wait for the 60 s, so the end comes at the very
    // start time.
    schedule_.inputClosed();
    EXPECT_TRUE(schedule_.finished(start_));
}

} // namespace
} // namespace lunavel
