// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "item_file.h"
#include "status.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace lunavel {

// How a program is started: as it opens itself, or with its windows hidden where the session
// allows it.
enum class LaunchMode { Plain, Hidden };

// When the launch that follows a program's may start: at once, or once the program's first window
// is there, at most kFirstWindowWait after its start.
enum class NextLaunch { AtOnce, AfterFirstWindow };

// Long enough for a program to show its window at a busy login, short enough that one that never
// shows any holds the others up only briefly.
inline constexpr std::chrono::seconds kFirstWindowWait{10};

// Why an item cannot be launched.
enum class LaunchFault {
    EmptyPath,       // the item names no file
    NotFound,        // nothing at the path
    Unreadable,      // the file is there but cannot be read
    NotApplication,  // neither an application entry nor an executable file
    NotExecutable,   // an executable item without the right to run it
    InvalidExec,     // the Exec line cannot be split or expanded
    ProgramNotFound, // the program of Exec or TryExec is not installed
    WorkingFolder,   // the Path folder does not exist or cannot be entered
    RelativePath,    // the item, or a path it names, is not absolute
    ExecFailed,      // the system refused to run the program
    IsLauncher,      // the item would start the launcher itself
    NoTerminal,      // the entry runs in a terminal, and none is installed
};

// Its detail is a sentence a person can act on, naming the item and the reason.
using LaunchError = Error<LaunchFault>;

// The refusal of the item at `item` for that fault. `detail` is what the fault alone does not say
// (a program, a folder, a reason); `reason` why the folder (WorkingFolder, empty when missing) or
// the program cannot run.
LaunchError LaunchRefusal(LaunchFault fault, const std::filesystem::path& item,
                          const std::string& detail = {}, const std::string& reason = {});

// What starting an item runs: never a shell line, always a program and its words.
struct LaunchPlan {
    std::filesystem::path program;        // the file executed
    std::vector<std::string> argv;        // argv[0] as the entry wrote it
    std::filesystem::path workingFolder;  // empty: the launcher's own
    std::vector<std::string> environment; // "NAME=value", set on top of the caller's own
    std::string windowClass;              // the entry's StartupWMClass: how its windows are named
};

using PlannedLaunch = Result<LaunchPlan, LaunchFault>;

// The process of the program started.
using LaunchResult = Result<pid_t, LaunchFault>;

// Works out what launching the item at that (plain, unescaped) path runs, starting nothing.
PlannedLaunch PlanLaunch(const std::filesystem::path& item);

// Starts a planned item detached (its own session, stdin from /dev/null), as it opens itself and
// outside any batch: the desktop's tools and the launcher's helpers. Returns once the program has
// been executed or refused.
LaunchResult StartPlannedLaunch(const LaunchPlan& plan, const std::string& item);

// Waits for a program started here to end: its exit status, or -1 when a signal ended it or it
// cannot be waited for.
int WaitForExit(pid_t program);

class ProgramScopes;
class WindowHider;

// Programs launched together, as by one launcher run. Under a systemd user manager each moves, as
// it starts, into a scope of its own (app-lunavel-<ID>-<RANDOM>.scope), so that the end of the
// session or of the unit that started it gives each program its own time to stop, and a program
// that stops takes no other with it. The manager's answers are read once, by Finish. Elsewhere
// nothing is done and nothing is loaded. Programs started hidden have their windows hidden by the
// batch's window hider, once it has one.
class LaunchBatch {
public:
    LaunchBatch();
    ~LaunchBatch();
    LaunchBatch(const LaunchBatch&) = delete;
    LaunchBatch& operator=(const LaunchBatch&) = delete;

    // From now on, the windows of programs started in LaunchMode::Hidden are hidden, and those
    // of programs started with NextLaunch::AfterFirstWindow watched, by this helper program, where
    // the session allows it; until then such programs open as they would, and nothing waits.
    void UseWindowHider(const std::filesystem::path& program);

    // Starts a planned item as StartPlannedLaunch does, then asks for its scope, described by
    // `name`; never waits for the answer, and never asks again after a failure. With
    // NextLaunch::AfterFirstWindow it returns once the program's first window is there, the window
    // hider gives up or kFirstWindowWait has passed; at once where no window can be watched.
    LaunchResult Start(const LaunchPlan& plan, const std::filesystem::path& item,
                       const std::string& name, LaunchMode mode,
                       NextLaunch next = NextLaunch::AtOnce);

    // Reads the answers, a second at most. A failure leaves the programs where they are: it is
    // written to standard error as one line, for the journal, and returned.
    Status Finish();

private:
    std::unique_ptr<ProgramScopes> scopes_;
    std::unique_ptr<WindowHider> hider_;
};

// PlanLaunch then LaunchBatch::Start, in a batch of its own. In LaunchMode::Hidden, `windowHider`
// hides the program's windows; without one it opens as it would.
LaunchResult LaunchApplication(const std::filesystem::path& item, LaunchMode mode,
                               const std::filesystem::path& windowHider = {});

// Whether windows of hidden items can be hidden in this session, and why not. The values are
// the exit statuses of the window hider's probe (`--probe`).
enum class HidingHere {
    Available = 0,             // or only X11 hiding concerns this session
    NoWayToMinimise = 3,       // the compositor lets no program minimise another's windows
    NotGranted = 4,            // the compositor grants it only to an installed Lunavel (KWin)
    CompositorIgnores = 5,     // the compositor was asked before and did not minimise
    CompositorUnreachable = 6, // WAYLAND_DISPLAY names no compositor that answers
    // GNOME Shell, whose windows Lunavel's extension hides:
    ExtensionOff = 7,          // installed but not turned on for this person
    ExtensionsSwitchedOff = 8, // the person switched every extension off
    ShellUnsupported = 9,      // this shell's version is in neither form's list
    ExtensionAtNextLogin = 10, // turned on, but its files arrived after this shell started
    ExtensionMissing = 11,     // not installed
};

// What the person is told of hiding in this session, in the interface's language; empty where
// every hidden item is hidden. `x11Hidden`: X11 programs are hidden all the same (Xwayland).
std::string HidingNote(HidingHere hiding, bool x11Hidden);

// How `lnvlauncher --dry-run` marks a hidden item.
std::string HiddenMark(HidingHere hiding, bool x11Hidden);

// Whether this session's X11 programs can be hidden: it has an X server, Xwayland included.
bool HidesX11Programs();

// Whether the current desktop is GNOME, as XDG_CURRENT_DESKTOP names it.
bool InGnomeSession();

// Lunavel's GNOME Shell extension, in its form for GNOME 45 and later and in the one for 43–44.
inline constexpr const char* kHidingExtensions[] = {"lunavel-hider@lunavel.example.org",
                                                    "lunavel-hider-legacy@lunavel.example.org"};

// Turns the extension on for this person: both forms among org.gnome.shell's enabled-extensions
// (the shell loads the one its version lists), neither among its disabled-extensions. The shell
// loads it at once when its files were there when the shell started, else at the next login.
Status TurnOnHidingExtension();

// What the window hider's probe said by its exit status; Available when it could not tell, as
// the hider then hides what it can.
HidingHere HidingFromProbeStatus(int status);

// Runs the window hider's probe and waits for it: a few milliseconds.
HidingHere ProbeHiding(const std::filesystem::path& windowHider);

// Where the picture of an item comes from.
struct ItemIconSource {
    enum class Kind {
        Missing, // nothing at the item's path
        Generic, // an application without a picture of its own
        Folder,
        Named, // `name` is an icon of the desktop's icon theme
        File,  // `name` is the absolute path of an image file
    };
    Kind kind = Kind::Missing;
    std::string name;
};

// One look at the file system per item: a list shows many of them at start.
ItemIconSource ItemIcon(const std::filesystem::path& item);

// The desktop's icon theme as the GUI toolkit reports it: its name and the folders that hold
// icon themes.
struct IconThemeSettings {
    std::string theme;
    std::vector<std::filesystem::path> searchPaths;

    bool operator==(const IconThemeSettings&) const = default;
};

// Finds icon files by name as the desktop does: in the theme, the themes it inherits, hicolor,
// then among unthemed icons. Each theme's index is read once, and only ever as a regular file;
// what the finder learns of the folders it keeps for its life.
class IconFinder {
public:
    explicit IconFinder(IconThemeSettings settings);
    ~IconFinder();
    IconFinder(const IconFinder&) = delete;
    IconFinder& operator=(const IconFinder&) = delete;

    const IconThemeSettings& settings() const { return settings_; }

    // The regular file of the icon that suits `size` pixels best, for an Icon value such as
    // "firefox" (or "firefox.png", as older entries give it); nothing when none is found.
    std::optional<std::filesystem::path> Find(std::string_view iconName, int size);

private:
    class Store;

    IconThemeSettings settings_;
    std::unique_ptr<Store> store_;
};

// True for a desktop entry of an application that can run here, or an executable regular file.
bool IsApplication(const std::filesystem::path& item);

// The name a list shows for an application: a desktop entry's Name in the person's locale (by the
// Desktop Entry rules: Name[fr_FR], Name[fr], then Name), else the file name without its
// extension.
std::string ApplicationDisplayName(const std::filesystem::path& item);

// An application that the desktop's menus show.
struct InstalledApplication {
    std::filesystem::path entry; // the desktop entry that decides its desktop file ID
    std::string name;            // its Name in the person's locale
};

// Every application that a menu would show, from the applications folders of XDG_DATA_HOME and
// XDG_DATA_DIRS, the first entry of each desktop file ID deciding it; in no particular order.
std::vector<InstalledApplication> InstalledApplications();

// What a desktop entry's Comment says of it, in the person's locale by the same rules; empty when
// the item has none.
std::string ApplicationComment(const std::filesystem::path& item);

// Why a command line cannot be a command item's.
enum class CommandLineFault {
    Empty,           // no program: no word, or an empty first one
    UnclosedQuote,   // a double quote opens a word and nothing closes it
    RelativeProgram, // the program's path does not start with '/'; the detail is the program
    ProgramNotFound, // no such program in PATH, or none that can run at its path; the detail too
};

// A command line as a command item runs it: split into words by the quoting rules of the
// platform's application entries, the first word naming the program. No shell ever reads it.
Result<std::vector<std::string>, CommandLineFault> ReadCommandLine(std::string_view line);

// Keeps a command as an application of its own, for a list to name: a new file in Lunavel's own
// folder for commands, whose launch runs exactly these words under that name. The file's name
// owes nothing to the command's.
Result<std::filesystem::path> SaveCommand(std::string_view name,
                                          const std::vector<std::string>& words);

// Whether the item is a command that SaveCommand kept.
bool IsCommandItem(const std::filesystem::path& item);

// The words that a command item runs, as SaveCommand kept them.
Result<std::vector<std::string>> CommandWords(const std::filesystem::path& item);

// The command line that ReadCommandLine reads back as exactly these words: a word is put in
// double quotes only when it needs them.
std::string CommandLineText(const std::vector<std::string>& words);

// The program that a bare name or a path stands for, looked up in PATH as execvp would.
std::optional<std::filesystem::path> FindProgram(const std::string& name);

// Why an operation on the login items failed.
enum LoginItemsStatus : int {
    kLoginItemsNoUserFolder = 1,     // neither XDG_CONFIG_HOME nor HOME: no autostart folder
    kLoginItemsFolderUnreadable = 2, // an autostart folder is there but cannot be listed
    kLoginItemsEntryUnreadable = 3,  // the item's file is gone or cannot be read
    kLoginItemsProgramNotFound = 4,  // the item cannot run here: no program, or an invalid Exec
    kLoginItemsPathNotStorable = 5,  // the item's path holds a backslash, which the item file drops
    kLoginItemsNoDataFolder = 6,     // neither XDG_DATA_HOME nor HOME: nowhere to keep a copy
    kLoginItemsCopyFailed = 7,       // the copy that keeps a user's entry cannot be written
    kLoginItemsDeleteFailed = 8,     // the user's entry cannot be deleted
    kLoginItemsHideFailed = 9,       // the entry that turns an item off cannot be written
    kLoginItemsFileMissing = 10,     // the file to insert does not exist
    kLoginItemsNotApplication = 11,  // the file to insert is not an application that can run
    kLoginItemsWriteFailed = 12,     // the new item's entry cannot be written
    kLoginItemsPathCharacterNotStorable = 13, // the item's path holds a character that XML
                                              // cannot hold, such as a control character
    kLoginItemsRecordFailed = 14, // what a removal changes cannot be recorded to be given back
};

// One login item of a snapshot.
struct LoginItem {
    std::string name;           // what tells it apart: the entry's file name
    std::filesystem::path file; // the file that defines it
    bool switchedOff = false;   // the desktop keeps it but does not start it
    int delaySeconds = 0;       // how long after login the desktop starts it, as AutostartDelay
};

// Whether a snapshot holds the items that the person switched off in the desktop.
enum class SwitchedOffItems { Left, Included };

// Where the current user's login items are read from, at each operation, in the desktop's own
// places.
class LoginItemsList {
public:
    struct Source; // where the backend reads the list from

    explicit LoginItemsList(std::shared_ptr<const Source> source) : source_(std::move(source)) {}

    const Source& source() const { return *source_; }

private:
    std::shared_ptr<const Source> source_;
};

template <typename T = void> using LoginItemsResult = Result<T, LoginItemsStatus>;

// The number of an outcome that a person can report: 0 for success, else the failure's status.
template <typename T> int LoginItemsLastError(const LoginItemsResult<T>& outcome) {
    return outcome ? 0 : outcome.error().kind;
}

LoginItemsList OpenLoginItemsList();

// The items the desktop starts at login and a person manages as applications, in the desktop's
// order. Parts of the session itself and Lunavel's own launcher are never among them. With
// SwitchedOffItems::Included, also those it would start but that were switched off there
// (X-GNOME-Autostart-enabled=false, or Hidden=true in the user's own folder), not those that
// Lunavel turned off. Fails when the list cannot be read whole.
LoginItemsResult<std::vector<LoginItem>>
SnapshotLoginItems(const LoginItemsList& list,
                   SwitchedOffItems switchedOff = SwitchedOffItems::Left);

// A file that launches the item as the desktop did: the entry itself (a list that is saved with a
// user's entry keeps a copy of it instead, see KeepCopiesOfAutostartEntries). Fails when the item
// cannot run here or cannot be stored in a list.
LoginItemsResult<std::filesystem::path> ResolveLoginItem(const LoginItem& item);

// Turns the item off for the desktop, after keeping a copy of a user's entry and recording the
// change so that GiveBackToDesktop can undo it.
LoginItemsResult<> RemoveLoginItem(const LoginItemsList& list, const LoginItem& item);

// Registers the application at `file` as a login item under that display name.
LoginItemsResult<> InsertLoginItem(const LoginItemsList& list, const std::string& displayName,
                                   const std::filesystem::path& file);

// What tells an application apart, whatever file of it a list holds: the desktop file ID of an
// entry in an applications folder, or the file name of an autostart entry or of Lunavel's copy of
// one. Nothing for any other file, which only its path tells apart.
std::optional<std::string> ApplicationId(const std::filesystem::path& item);

// The applications that the session starts itself at this login, through its autostart entries.
// The launcher leaves these to the session, so that none starts twice whatever state the setup
// or the applications themselves left the autostart folders in.
class SessionStartups {
public:
    SessionStartups();

    bool StartsItself(const std::filesystem::path& item) const;

private:
    struct State;
    std::shared_ptr<const State> state_;
};

// Turns off, in the desktop's startup applications, the entries of these items' applications that
// it starts, after keeping a copy of each user's entry; every change is recorded first, so that
// GiveBackToDesktop can undo it. The first failure stops it and says why.
Status TurnOffStartupsOf(const std::vector<std::filesystem::path>& items);

// Lists keep no path into the user's autostart folder, whose entries the setup turns off: such an
// item is replaced by a copy of its entry, written to disk before the list that names it.
Status KeepCopiesOfAutostartEntries(std::vector<ItemRecord>& records);

// Where Lunavel's takeover of the startup applications stands, from what is on disk.
enum class TakeoverState {
    None,            // never begun, or given back
    Unfinished,      // begun and not complete: the setup stopped between two of its steps
    LauncherMissing, // entries are turned off but the launcher's entry is gone or cannot run:
                     // nothing starts them
    Complete,
};

TakeoverState CheckTakeover();

// Recorded before the setup's first change, so that a setup stopped midway is found again.
Status BeginTakeover();
Status CompleteTakeover();

// Whether the launcher's entry is in the autostart folder, turned on, and its program can run.
bool LauncherRegistered();

// Undoes the takeover: every entry turned off is restored with its original text (unless the
// application or the person has written a new one since), the launcher's entry goes, the record
// of the takeover goes. The list stays.
Status GiveBackToDesktop();

// The launcher that the setup registers: the installed one, else the one beside the running main
// program in `programFolder` (a build tree). Whether it exists is for InsertLoginItem to say.
std::filesystem::path LauncherToRegister(const std::filesystem::path& programFolder);

// What OpenLoginItemsSettings started. The desktop's tool runs as long as the person keeps it
// open; the folder opener hands the folder to the file manager and ends, and only its exit status
// says whether that worked.
enum class SettingsProgram { DesktopTool, FolderOpener };

// Told the process of the program just started, which its caller is to wait for, and what it is.
using SettingsStarted = std::function<void(pid_t, SettingsProgram)>;

// Opens the current desktop's own startup-applications settings (GNOME, KDE, Xfce, LXQt, MATE,
// Cinnamon, LXDE, as XDG_CURRENT_DESKTOP names them), else the user's autostart folder with
// xdg-open. Returns once one has started, or says why none could be opened.
Status OpenLoginItemsSettings(const SettingsStarted& started);

// The folder of the person's own login items, which they can open themselves when
// OpenLoginItemsSettings cannot; nothing when there is none.
std::optional<std::filesystem::path> UserLoginItemsFolder();

// Whether the folder opener, ended with that wait status, showed the autostart folder; else why
// not.
Status FolderOpenerOutcome(int waitStatus);

} // namespace lunavel
